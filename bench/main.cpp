// Runs the benchmarks and then prints each figure as a ratio: most to the floor
// F measured in the same run, the program's reads and writes to TurboJPEG doing
// the same work alone. Repeated runs (--benchmark_repetitions) use the median.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "peak_memory.h"

namespace {

// Prints the usual console table while keeping one figure per benchmark name. ReportRuns fills
// figures_ as results arrive, and Finalize looks the figures up by exact name once all runs are
// over, so a benchmark renamed or given other arguments drops out of the summary without an error.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // A failed run stores nothing, so a benchmark that only failed has no figure and its
            // summary lines are left out.
            if (run.error_occurred) continue;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Aggregate && !median) continue;
            // run_name carries no aggregate suffix, so the single repetitions and their median
            // share one entry.
            Figure& f = figures_[run.run_name.str()];
            // Once a median is stored, single runs no longer replace it; until then the latest run
            // wins.
            if (f.median && !median) continue;
            f.median = median;
            // The adjusted time is per iteration in the run's own unit, and the multiplier is that
            // unit's count per second: 250000 ns gives 250000 * 1e3 / 1e9 = 0.25 ms.
            f.ms =
                run.GetAdjustedRealTime() * 1e3 / benchmark::GetTimeUnitMultiplier(run.time_unit);
            for (const auto& [name, counter] : run.counters) f.counters[name] = counter.value;
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        const Figure* floor = find("BM_Floor");
        const Figure* plain = find("BM_PlainRead");
        std::printf("\nFigures (ms; medians where repeated)%s\n",
                    floor ? "" : " - run BM_Floor too for the ratios to F");
        if (floor)
            std::printf(
                "  F = TurboJPEG decode + encode q100 4:4:4 of the noise picture (6000 x 4000, "
                "q95 4:2:2): %.1f ms\n",
                floor->ms);
        // Prints f / base, so 33 ms against 30 ms shows 1.100. The line is skipped when either
        // benchmark did not run, as under a filter. The goal is only printed, not compared.
        auto ratio = [&](const char* label, const char* name, const Figure* base,
                         const char* baseName, const char* goal) {
            const Figure* f = find(name);
            if (!f || !base) return;
            std::printf("  %-34s %8.1f ms  %6.3f x %-22s %s\n", label, f->ms, f->ms / base->ms,
                        baseName, goal);
        };
        ratio("GenerateHistogram", "BM_GenerateHistogram", floor, "F", "goal <= 0.10");
        ratio("GenerateHistogram", "BM_GenerateHistogram", plain, "plain read", "");
        ratio("markOverExposure", "BM_markOverExposure", floor, "F", "goal <= 0.07");
        ratio("markOverExposure", "BM_markOverExposure", plain, "plain read", "");
        ratio("plain read of the picture", "BM_PlainRead", floor, "F", "");
        ratio("frame check (24 MP, sampled)", "BM_FrameCheck", floor, "F", "goal <= 0.03");
        // The run's write against the whole text's write and the unflushed write.
        if (const Figure* w = find("BM_RunRecordWrite/way:3"))
            std::printf("  %-34s %8.2f ms  (goal <= 2 ms a frame)\n", "run record write, 72 frames",
                        w->ms);
        // The way numbers are the values of RecordWay. The run's write (3) is the base here, so a
        // result above 1 is what keeping the frames' text saves.
        ratio("  whole text made and written", "BM_RunRecordWrite/way:2",
              find("BM_RunRecordWrite/way:3"), "the run's write", "");
        // Here the whole text (0) is the base, so a result below 1 is the saving.
        ratio("  its JSON text, frames kept", "BM_RunRecordWrite/way:1",
              find("BM_RunRecordWrite/way:0"), "the whole text made", "");
        ratio("  written without the flush", "BM_RunRecordWrite/way:4",
              find("BM_RunRecordWrite/way:3"), "the run's write", "");
        const char* modes[][3] = {
            {"2", "1", "whole"}, {"14", "2", "1/2"}, {"16", "4", "1/4"}, {"18", "8", "1/8"}};
        // m[0] is the read mode that ends both benchmark names, so each read is set against a
        // decode at its own scale: "14" pairs BM_ReadJpegFile/14 with BM_TurboDecode/14.
        for (const auto& m : modes) {
            const std::string label = std::string("ReadJpegFile ") + m[2];
            ratio(label.c_str(), (std::string("BM_ReadJpegFile/") + m[0]).c_str(),
                  find(std::string("BM_TurboDecode/") + m[0]), "TurboJPEG decode alone",
                  "goal <= 1.1");
        }
        ratio("WriteJpegFile q100 (file on disk)", "BM_WriteJpegFile/0", find("BM_TurboCompress"),
              "TurboJPEG compress", "goal <= 1.1");
        ratio("WriteJpegFile q100 (in /dev/shm)", "BM_WriteJpegFile/1", find("BM_TurboCompress"),
              "TurboJPEG compress", "goal <= 1.1");
        ratio("EncodeJpeg q100 (memory only)", "BM_EncodeJpeg", find("BM_TurboCompress"),
              "TurboJPEG compress", "");
        ratio("SavePicture 24 MP BMP scratch (on disk)", "BM_SavePictureBmp/0/0", floor, "F",
              "goal <= 0.15");
        ratio("SavePicture 24 MP BMP scratch (/dev/shm)", "BM_SavePictureBmp/1/0", floor, "F",
              "goal <= 0.15");
        ratio("SavePicture 24 MP BMP flushed (on disk)", "BM_SavePictureBmp/0/1", floor, "F", "");
        ratio("BMP file built in memory", "BM_BmpFileBytes", floor, "F", "");
        ratio("SetImageData2D 24 MP", "BM_SetImageData2D", floor, "F", "");
        ratio("FillFromTopDown 24 MP", "BM_FillFromTopDown", floor, "F", "");
        ratio("ReduceAsRead 1/2 (the rewrite's reader)", "BM_ReduceAsRead", floor, "F", "");
        // The library adds "/iterations:1" to the name of a benchmark registered with a fixed
        // iteration count, so the keys must include it.
        const char* peaks[][2] = {{"BM_PeakMemory/0/iterations:1", "one ReadJpegFile, whole"},
                                  {"BM_PeakMemory/1/iterations:1", "one WriteJpegFile, q100"}};
        for (const auto& p : peaks) {
            // Not const, because operator[] on the counters may insert; a counter that was not
            // reported prints as 0.00.
            Figure* f = find(p[0]);
            if (!f) continue;
            std::printf(
                "  peak memory of %s, x picture bytes: first %.2f, second %.2f, "
                "steady %.2f; held afterwards %.2f\n",
                p[1], f->counters["first_x"], f->counters["second_x"], f->counters["steady_x"],
                f->counters["kept_x"]);
        }
        std::fflush(stdout);
    }

  private:
    struct Figure {
        bool median = false;
        double ms = 0;
        std::map<std::string, double> counters;
    };
    // Returns null for a benchmark without a figure and, unlike operator[], adds no empty entry
    // that would pass for a result of 0 ms.
    Figure* find(const std::string& name) {
        const auto it = figures_.find(name);
        return it == figures_.end() ? nullptr : &it->second;
    }
    std::map<std::string, Figure> figures_;
};

}  // namespace

int main(int argc, char** argv) {
    // Handled before Qt and the benchmark library are set up, so neither adds to this process's
    // memory, and the library does not reject the flag as unknown.
    if (argc == 4 && std::strcmp(argv[1], "--peak-memory") == 0)
        return korva::imaging::bench::PeakMemoryChild(argv[2], argv[3]);
    // Picture boxes are widgets; no screen is needed to draw on them.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt takes its own options out of argc and argv first, then Initialize takes the library's;
    // whatever is left is unknown and ends the program before anything is timed.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    // Calls ReportRuns as results come in and Finalize at the end, so the reporter must outlive
    // this call.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // A missed goal or a failed benchmark does not change the exit code; it shows only in the
    // printed text.
    return 0;
}
