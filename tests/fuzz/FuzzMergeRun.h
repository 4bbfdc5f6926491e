#pragma once

// What the engine's fuzz targets share: a run of TMgRTF over template bytes with a small fixed
// data set, a second one for scans and user functions of every result kind. The only way a run
// may end besides success is one of the engine's own errors; anything else reaches libFuzzer.
// Every template is also merged record by record by a second engine: a letter or error that the
// decoded instructions make differently from it stops the run too.

#include "merge/mgbytestream.h"
#include "merge/mgconsts.h"
#include "merge/mgmemdataset.h"
#include "merge/mgrtf.h"

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace fuzz
{

class MergeRun
{
public:
    MergeRun()
    {
        char pattern[] = "/tmp/tsln-fuzz-merge-XXXXXX";
        m_folder = ::mkdtemp(pattern);
        // Work files of the run land here, not in the shared temporary folder.
        ::setenv("TMPDIR", m_folder.c_str(), 1);
        m_template = m_folder + "/template.rtf";

        m_consumer.AppendRow({ std::string("Ada"), 1234.5, 45000.25, true, int64_t(7),
            std::string("{\\rtf1 Hi}"), std::string("\x89PNG\r\n\x1a\n", 8) });
        m_consumer.AppendRow({ std::nullopt, -0.5, 1.0, false, int64_t(-3), std::nullopt, std::nullopt });
        m_items.AppendRow({ std::string("Card"), 10.0, int64_t(1) });
        m_items.AppendRow({ std::string("Loan"), 2.5, int64_t(2) });
        m_items.AppendRow({ std::string("Car"), -1e6, int64_t(3) });

        m_udfs = std::make_shared<mg::TMgUDFList>();
        m_udfs->AddFunction("Twice", 1, 1, mg::TMgUDFResultType::udfrTMgReportVariable,
            [](mg::TMgEvalContext&, const mg::TMgUDFArgs& args, int, mg::TMgArg& result) {
                const std::string text
                    = args[0].IsField() ? args[0].Field->AsString() : args[0].Variable->GetAsString();
                result.Variable->SetAsString(text.substr(0, 64) + text.substr(0, 64));
            });
        m_udfs->AddFunction("Logo", 0, 1, mg::TMgUDFResultType::udfrTPicture,
            [](mg::TMgEvalContext&, const mg::TMgUDFArgs&, int, mg::TMgArg& result) {
                result.Picture->Bytes = "GIF89a";
            });
        m_udfs->AddFunction("Body", 0, 1, mg::TMgUDFResultType::udfrTMemoryStream,
            [](mg::TMgEvalContext&, const mg::TMgUDFArgs&, int, mg::TMgArg& result) {
                result.Stream->Bytes = "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0 inserted\\par}";
            });
        m_udfs->AddFunction("Nothing", 0, 2, mg::TMgUDFResultType::udfrNil, nullptr);
        m_rtf.SetUDFList(m_udfs);
        m_recordByRecord.SetUDFList(m_udfs);
        m_recordByRecord.SetTypedRun(false);
    }

    ~MergeRun()
    {
        ::unlink(m_template.c_str());
        ::rmdir(m_folder.c_str());
    }

    void run(const std::string& templateBytes)
    {
        {
            std::ofstream out(m_template, std::ios::binary | std::ios::trunc);
            out << templateBytes;
        }
        const std::string typed = merge(m_rtf);
        const std::string reference = merge(m_recordByRecord);
        // A letter that shows the time may differ by the clock alone: only a difference that
        // comes back the same way is a fault.
        if (typed != reference && merge(m_rtf) == typed && merge(m_recordByRecord) == reference)
            __builtin_trap();
    }

private:
    std::string m_folder;
    std::string m_template;
    mg::TMgMemDataSet m_consumer { "a",
        { { "NAME", mg::TMgFieldType::ftString }, { "BALANCE", mg::TMgFieldType::ftCurrency },
            { "BIRTHDATE", mg::TMgFieldType::ftDate }, { "ISMINE", mg::TMgFieldType::ftBoolean },
            { "COUNT", mg::TMgFieldType::ftInteger }, { "NOTES", mg::TMgFieldType::ftMemo },
            { "PHOTO", mg::TMgFieldType::ftGraphic } } };
    mg::TMgMemDataSet m_items { "b",
        { { "NAME", mg::TMgFieldType::ftString }, { "PRICE", mg::TMgFieldType::ftFloat },
            { "ID", mg::TMgFieldType::ftAutoInc } } };
    std::shared_ptr<mg::TMgUDFList> m_udfs;
    mg::TMgRTF m_rtf;
    mg::TMgRTF m_recordByRecord;

    // The letter, or the engine's error; both engines start with the data sets at their first row.
    std::string merge(mg::TMgRTF& rtf)
    {
        m_consumer.First();
        m_items.First();
        rtf.SetInFile(m_template);
        mg::MemoryStream output;
        try {
            rtf.ExecuteToStream({ &m_consumer, &m_items }, output);
        } catch (const mg::EMgError& error) {
            // the engine's clear error: what a bad template may get
            return std::string("error: ") + error.what();
        }
        return output.data();
    }
};

} // namespace fuzz
