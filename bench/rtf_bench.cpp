// Reading RTF letters and laying them out in pages. Run: build/bench/rtf_bench
//   BM_ReadRtf/N       reading a letter of N paragraphs (bytes_per_second: bytes of RTF read)
//   BM_ReadRtfTable/N  reading a letter whose table of disputed items has N rows of four cells
//   BM_LayOutPages/N   laying a letter of N paragraphs out in pages at the printer's resolution
//   BM_ShowFirstPage/N laying out and drawing the first page for the preview
//   BM_LayOutLetter/0  laying out the shipped follow-up letter as it stands (its tags as text)
//   BM_LayOutLetter/1  the same letter merged with 19 disputed items: a table over two pages

#include "platform/rtf/PageLayout.h"
#include "platform/rtf/RtfReader.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTextDocument>

#include <benchmark/benchmark.h>

namespace
{

// A letter of formatted paragraphs (bold and coloured runs, a font change), about 240 bytes each.
QByteArray letterOf(int paragraphs)
{
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman\\fcharset0 Times New Roman;}"
                     "{\\f1\\fswiss\\fcharset0 Arial;}}{\\colortbl ;\\red0\\green0\\blue128;}\r\n"
                     "\\paperw12240\\paperh15840\\margl1440\\margr1440\\pard\\f0\\fs24\r\n";
    for (int i = 0; i < paragraphs; ++i)
        rtf += "\\pard\\sa120 I dispute the account {\\b ACCT-" + QByteArray::number(i)
            + "} reported by {\\cf1 First Card Services}. It is not mine and I ask that it be "
              "{\\f1\\i investigated} and removed from my credit report.\\par\r\n";
    return rtf + "}";
}

void readEachIteration(benchmark::State& state, const QByteArray& rtf)
{
    for (auto _ : state) {
        QTextDocument document;
        tsln::rtf::RtfReader reader;
        reader.read(rtf, &document);
        benchmark::DoNotOptimize(document.characterCount());
    }
    state.SetBytesProcessed(state.iterations() * rtf.size());
}

void BM_ReadRtf(benchmark::State& state)
{
    readEachIteration(state, letterOf(int(state.range(0))));
}
BENCHMARK(BM_ReadRtf)->Arg(200)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);

// A letter with a table of disputed items, one \trowd row of four cells per item, as merged.
QByteArray tableLetterOf(int rows)
{
    QByteArray rtf
        = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman\\fcharset0 Times New Roman;}}\r\n"
          "\\pard\\f0\\fs24 The items I dispute:\\par\r\n";
    for (int i = 0; i < rows; ++i)
        rtf += "\\trowd\\trgaph108\\cellx2000\\cellx4500\\cellx7000\\cellx9000\\pard\\intbl First Card "
               "Services\\cell ACCT-"
            + QByteArray::number(i) + "\\cell Not mine\\cell {\\b 1,250.00}\\cell\\row\r\n";
    return rtf + "\\pard Sincerely,\\par}";
}

void BM_ReadRtfTable(benchmark::State& state)
{
    readEachIteration(state, tableLetterOf(int(state.range(0))));
}
BENCHMARK(BM_ReadRtfTable)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

QTextDocument* documentOf(int paragraphs)
{
    auto* document = new QTextDocument;
    tsln::rtf::RtfReader().read(letterOf(paragraphs), document);
    return document;
}

void BM_LayOutPages(benchmark::State& state)
{
    std::unique_ptr<QTextDocument> document(documentOf(int(state.range(0))));
    int pages = 0;
    for (auto _ : state) {
        tsln::rtf::PageLayout layout;
        layout.setPaper(QPageSize(QPageSize::Letter), QPageLayout::Portrait, 600);
        layout.layout(*document);
        pages = layout.pageCount();
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_LayOutPages)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_ShowFirstPage(benchmark::State& state)
{
    std::unique_ptr<QTextDocument> document(documentOf(int(state.range(0))));
    for (auto _ : state) {
        tsln::rtf::PageLayout layout;
        layout.setPaper(QPageSize(QPageSize::Letter), QPageLayout::Portrait, 600);
        layout.layout(*document);
        QImage sheet(850, 1100, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&sheet);
        painter.scale(0.1, 0.1);
        painter.drawPicture(0, 0, layout.page(0));
    }
}
BENCHMARK(BM_ShowFirstPage)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

QByteArray fileBytes(const char* path)
{
    QFile file(QString::fromUtf8(path));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", path);
    return file.readAll();
}

void BM_LayOutLetter(benchmark::State& state)
{
    const char* const letters[] = { TSLN_SOURCE_DIR "/resources/letters/08-follow-up-dispute-letter.rtf",
        TSLN_SOURCE_DIR "/tests/fixtures/rtf/layout/follow_up_19_items.rtf" };
    QTextDocument document;
    tsln::rtf::RtfReader().read(fileBytes(letters[state.range(0)]), &document);
    int pages = 0;
    for (auto _ : state) {
        tsln::rtf::PageLayout layout;
        layout.setPaper(QPageSize(QPageSize::Letter), QPageLayout::Portrait, 1200);
        layout.layout(document);
        pages = layout.pageCount();
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_LayOutLetter)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv); // fonts need the GUI application
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
