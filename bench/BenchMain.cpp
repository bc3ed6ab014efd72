// Runs the benchmarks, then sets each against its floor from the same run and
// prints the ratios with their targets.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.error_occurred) {
                continue;
            }
            // With repetitions, the median stands for the benchmark.
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Iteration || median) {
                m_times[run.run_name.function_name] =
                    run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void PrintRatios() const
    {
        std::printf("\n%-52s %10s %10s\n", "ratio", "measured", "target");
        Ratio("full repaint / fill floor", "BM_FullRepaint", "BM_FillFloor", 3.0);
        Ratio("unchanged redraw (unit mode) / full repaint", "BM_UnchangedRedraw", "BM_FullRepaint", 1.0 / 20);
        Ratio("unchanged redraw (landscape) / full repaint", "BM_UnchangedRedrawLandscape", "BM_FullRepaint", 1.0 / 20);
        Ratio("brush stroke + redraw / full repaint", "BM_BrushStroke", "BM_FullRepaint", 1.0 / 10);
        Ratio("load + save / raw read + write", "BM_LoadSave", "BM_RawReadWrite", 3.0);
        Ratio("random level (defaults) / its draws + writes", "BM_RandomLevel", "BM_RandomLevelFloor", 2.0);
        Ratio("pack add to 5000 entries, full / copy of the pack", "BM_PackAddToFull", "BM_PackCopy", 3.0);
        Ratio("pack add to 5000 entries, with room / copy", "BM_PackAddWithRoom", "BM_PackCopy", 3.0);
        Ratio("catalogue sort of 32768, descending / ascending", "BM_CatalogueSortDescending",
              "BM_CatalogueSortAscending", 3.0);
        Ratio("heightmap import 1024x1024 / libpng decode", "BM_HeightmapImport", "BM_HeightmapImportFloor", 2.0);
        Ratio("heightmap export 128x128 / libpng encode", "BM_HeightmapExport", "BM_HeightmapExportFloor", 2.0);
        Ratio("shaded 800 x 600 frame / picture + depth fill", "BM_ShadedFrame", "BM_ShadedFrameFloor", 10.0);
        Ratio("history: record a brush event's step / full repaint", "BM_HistoryRecordBrushEvent", "BM_FullRepaint",
              1.0 / 10);
        Ratio("history: undo \"Create the map!\" + redraw / full repaint", "BM_HistoryUndoCreateMap", "BM_FullRepaint",
              2.0);
        Ratio("history: redo \"Create the map!\" + redraw / full repaint", "BM_HistoryRedoCreateMap", "BM_FullRepaint",
              2.0);
        Ratio("history: undo \"Create the map!\" to water / its repaint", "BM_HistoryUndoCreateMapToWater",
              "BM_FullRepaintOfWater", 2.0);
    }

private:
    void Ratio(const char* label, const std::string& measured, const std::string& floor, double target) const
    {
        const auto a = m_times.find(measured);
        const auto b = m_times.find(floor);
        if (a == m_times.end() || b == m_times.end() || b->second <= 0) {
            return;
        }
        const double ratio = a->second / b->second;
        std::printf("%-52s %10.4f %10.4f  %s\n", label, ratio, target, ratio <= target ? "ok" : "MISSED");
    }

    std::map<std::string, double> m_times; // seconds per iteration
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
