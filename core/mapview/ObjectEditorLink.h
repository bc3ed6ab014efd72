#pragma once

namespace tervale::mapview {

// The two operations of the object editor that the map window calls in unit
// mode. The editor implements them; the map operations only see this, so they
// run without any window.
class ObjectEditorLink {
public:
    virtual ~ObjectEditorLink() = default;

    // Shows the selected object in the editor's fields, replacing whatever was
    // typed there and not saved.
    virtual void UpdateInfo() = 0;
    // The editor's Save: writes its fields into the selected object, if any.
    virtual void Command1_Click() = 0;
};

} // namespace tervale::mapview
