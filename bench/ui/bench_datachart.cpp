// The data/chart view with the largest data set a logger holds (65 535 samples): adding it
// (data list, chart data, statistics, titles), redrawing the chart at 1200 x 700, and scrolling
// the data list from top to bottom, counting the heap blocks each of these takes.
#include "uDataChart.h"
#include "uDataListModel.h"
#include "uLangIniObj.h"
#include "uMessageHint.h"
#include "uPubShareInfo.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>

#include <qcustomplot.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>

// Every heap block of the process is counted (Qt's containers and strings call malloc directly,
// operator new ends there too), so a benchmark can say how many blocks a step took and how many
// it kept.
extern "C" {
void *__libc_malloc(std::size_t size);
void *__libc_calloc(std::size_t count, std::size_t size);
void *__libc_realloc(void *p, std::size_t size);
void __libc_free(void *p);
}

namespace {
std::atomic<long long> g_allocations{0};
std::atomic<long long> g_frees{0};
} // namespace

extern "C" void *malloc(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}
extern "C" void *calloc(std::size_t count, std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}
extern "C" void *realloc(void *p, std::size_t size)
{
    if (!p)
        g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, size);
}
extern "C" void free(void *p)
{
    if (p)
        g_frees.fetch_add(1, std::memory_order_relaxed);
    __libc_free(p);
}

namespace {

constexpr int kSamples = 65535;

TAnalyRec LargestDataSet()
{
    TAnalyRec set;
    set.DeviceName = "Bench";
    set.Model = ModelZR907C;
    set.Count = kSamples;
    const QDateTime first(QDate(2024, 1, 1), QTime(0, 0, 0));
    set.Values.reserve(kSamples);
    for (int i = 0; i < kSamples; ++i) {
        const double day = 2 * 3.14159265358979 * i / 1440.0;
        TAnalyValueRec v;
        v.Time = DateTimeFromQt(first.addSecs(60LL * i));
        v.TempC = Round1(21 + 6 * std::sin(day) + 0.4 * std::sin(i / 7.0));
        v.Humidity = Round1(55 - 15 * std::sin(day + 0.3));
        v.Pressure = Round1(1008 + 6 * std::sin(i / 2500.0));
        v.DewPoint = DewPoint(v.TempC, v.Humidity).value_or(0);
        v.TempF = CelsiusToFahrenheit(v.TempC);
        set.Values.push_back(v);
    }
    return set;
}

// The program folder of the run: English texts from the shipped language file.
struct TBenchGlobals
{
    TBenchGlobals()
    {
        QDir().mkpath(dir.filePath("SystemIni/lang"));
        QFile sys(dir.filePath("SystemIni/sys.ini"));
        sys.open(QIODevice::WriteOnly);
        sys.write("[sys]\nLangCode=1033\n");
        sys.close();
        QFile::copy(QStringLiteral(ZR907_LANG_DIR "/1033.ini"), dir.filePath("SystemIni/lang/1033.ini"));
        PubShareInfo = new TPubShareInfo(dir.filePath("ZR907ABC"));
        LangIniObj = new TLangIniObj(PubShareInfo);
    }
    ~TBenchGlobals()
    {
        delete LangIniObj;
        LangIniObj = nullptr;
        delete PubShareInfo;
        PubShareInfo = nullptr;
    }
    QTemporaryDir dir;
};

// A view whose chart is exactly 1200 x 700 pixels.
void SizeChart(TDataChartFrm &view, int width, int height)
{
    view.show();
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
        const QSize chart = view.Chart1->size();
        view.resize(view.width() + width - chart.width(), view.height() + height - chart.height());
    }
    QApplication::processEvents();
}

void BM_AddDataSet(benchmark::State &state)
{
    TBenchGlobals globals;
    const TAnalyRec set = LargestDataSet();
    TDataChartFrm view(nullptr);
    SizeChart(view, 1200, 700);
    for (auto _ : state)
        view.AddDataSet(set, QStringLiteral("largest.log")); // the same name replaces the node
    if (view.DataListRowCount() != kSamples + 2 || view.CurrentDataSet()->Count != kSamples)
        state.SkipWithError("the data set was not taken whole");
}
BENCHMARK(BM_AddDataSet)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ReplotChart(benchmark::State &state)
{
    TBenchGlobals globals;
    TDataChartFrm view(nullptr);
    view.AddDataSet(LargestDataSet(), QStringLiteral("largest.log"));
    SizeChart(view, 1200, 700);
    for (auto _ : state)
        view.Chart1->replot(QCustomPlot::rpImmediateRefresh);
    state.counters["width"] = view.Chart1->width();
    state.counters["height"] = view.Chart1->height();
}
BENCHMARK(BM_ReplotChart)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Scrolling the data list from the first to the last row, a page at a time, painting each page.
void BM_ScrollDataList(benchmark::State &state)
{
    TBenchGlobals globals;
    TDataChartFrm view(nullptr);
    view.AddDataSet(LargestDataSet(), QStringLiteral("largest.log"));
    view.ShowView(1);
    SizeChart(view, 900, 700);
    QScrollBar *bar = view.StringGrid1->verticalScrollBar();
    long long blocksTaken = 0, blocksKept = 0, pages = 0;
    for (auto _ : state) {
        const long long allocatedBefore = g_allocations.load();
        const long long freedBefore = g_frees.load();
        for (int value = bar->minimum(); value <= bar->maximum(); value += bar->pageStep()) {
            bar->setValue(value);
            view.StringGrid1->viewport()->repaint();
            ++pages;
        }
        bar->setValue(bar->minimum());
        blocksTaken += g_allocations.load() - allocatedBefore;
        blocksKept += (g_allocations.load() - allocatedBefore) - (g_frees.load() - freedBefore);
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["rows"] = view.DataListModel()->rowCount();
    state.counters["pages"] = static_cast<double>(pages) / iterations;
    state.counters["blocks_per_row"] = blocksTaken / iterations / kSamples;
    state.counters["blocks_kept"] = blocksKept / iterations;
}
BENCHMARK(BM_ScrollDataList)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The model's part of scrolling: every cell's text of every row asked for once. The texts are
// made on demand and dropped by the caller; the model keeps nothing per row.
void BM_DataListCellTexts(benchmark::State &state)
{
    const TAnalyRec set = LargestDataSet();
    TDataListModel model;
    std::vector<int> shown(kSamples);
    for (int i = 0; i < kSamples; ++i)
        shown[static_cast<size_t>(i)] = i;
    model.SetRows(&set, std::move(shown));
    long long taken = 0, kept = 0;
    for (auto _ : state) {
        const long long allocatedBefore = g_allocations.load();
        const long long freedBefore = g_frees.load();
        for (int row = 0; row < model.rowCount(); ++row)
            for (int column = 0; column < TDataListModel::ColumnCount; ++column)
                benchmark::DoNotOptimize(model.data(model.index(row, column)));
        taken += g_allocations.load() - allocatedBefore;
        kept += (g_allocations.load() - allocatedBefore) - (g_frees.load() - freedBefore);
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["blocks_per_cell"] = taken / iterations / (kSamples * TDataListModel::ColumnCount);
    state.counters["blocks_kept"] = kept / iterations;
}
BENCHMARK(BM_DataListCellTexts)->Unit(benchmark::kMillisecond);

// Filling the data list: the heap blocks it takes do not depend on the number of rows.
void BM_FillDataList(benchmark::State &state)
{
    const TAnalyRec set = LargestDataSet();
    const int rows = static_cast<int>(state.range(0));
    TDataListModel model;
    long long blocks = 0;
    for (auto _ : state) {
        std::vector<int> shown(static_cast<size_t>(rows));
        for (int i = 0; i < rows; ++i)
            shown[static_cast<size_t>(i)] = i;
        const long long before = g_allocations.load();
        model.SetRows(&set, std::move(shown));
        blocks += g_allocations.load() - before;
    }
    state.counters["blocks_per_fill"] = static_cast<double>(blocks) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FillDataList)->Arg(100)->Arg(kSamples)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    FreeMessageHintFrm();
    return 0;
}
