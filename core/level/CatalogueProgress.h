#pragma once

#include <string>

namespace tervale::level {

// Where reading and writing the object catalogue show their progress: the
// splash window at start-up, a recorder in the tests, nothing on the command line.
class CatalogueProgress {
public:
    virtual ~CatalogueProgress() = default;

    // Shows what is being done ("Reading objects.ini...") and lets the waiting
    // user-interface events run once.
    virtual void SetText(const std::string& text) = 0;
    // The progress runs from 0 to maximum, the catalogue's upper bound.
    virtual void SetRange(int maximum) = 0;
    // Given before the entry with this index is read or written.
    virtual void SetValue(int value) = 0;
};

class SilentCatalogueProgress final : public CatalogueProgress {
public:
    void SetText(const std::string&) override {}
    void SetRange(int) override {}
    void SetValue(int) override {}
};

} // namespace tervale::level
