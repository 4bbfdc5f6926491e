#include "merge/mgbasereport.h"

#include "merge/scan/mgtags.h"
#include "merge/output/mgworkfile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mg
{

namespace
{

// The information group that merged letters carry in place of their template's.
constexpr std::string_view kEngineInfoGroup = "{\\info{\\doccomm Merged by the Tessaline letter engine.}}";

// The opener's answer when no program is there to open the document.
constexpr int kNoAssociatedProgram = 31;

} // namespace

TMgBaseReport::TMgBaseReport() = default;

TMgBaseReport::~TMgBaseReport()
{
    FreeWorkStream();
    CloseOutput();
}

// ----- shell -----

int TMgBaseReport::OpenDocument(const std::string& fileName, int showCmd)
{
    if (!DocumentOpener)
        return kNoAssociatedProgram;
    return DocumentOpener(fileName, showCmd);
}

std::string TMgBaseReport::openResultText(int code)
{
    switch (code) {
    case 0:
        return "The operating system is out of memory or resources.";
    case 2:
        return "The specified file was not found.";
    case 3:
        return "The specified path was not found.";
    case 5:
        return "The operating system denied access to the specified file.";
    case 8:
        return "There was not enough memory to complete the operation.";
    case 11:
        return "The .EXE file is invalid (non-Win32 .EXE or error in .EXE image).";
    case 26:
        return "A sharing violation occurred.";
    case 27:
        return "The filename association is incomplete or invalid.";
    case 28:
        return "The DDE transaction could not be completed because the request timed out.";
    case 29:
        return "The DDE transaction failed.";
    case 30:
        return "The DDE transaction could not be completed because other DDE transactions were being "
               "processed.";
    case 31:
        return "There is no application associated with the given filename extension.";
    case 32:
        return "The specified dynamic-link library was not found.";
    default:
        return "Reason unknown.";
    }
}

// ----- variables and functions -----

TMgReportVariable& TMgBaseReport::VariableByName(const std::string& name)
{
    m_scratchVariable.SetName(name);
    return m_scratchVariable;
}

void TMgBaseReport::SetUDFList(const std::shared_ptr<TMgUDFList>& list)
{
    if (list == m_udfList.lock())
        return;
    if (m_executing)
        throw EIllegalFunctionUse("Can't set UDFList while executing report");
    m_udfList = list;
}

// ----- data sets -----

TMgDataSet* TMgBaseReport::DataSet(int index)
{
    if (index < 0 || index >= DataSetCount())
        return nullptr;
    return m_dataSets[static_cast<size_t>(index)];
}

void TMgBaseReport::setRunDataSets(const std::vector<TMgDataSet*>& dataSets)
{
    const size_t count = dataSets.size();
    if (count <= kNearDataSets) {
        std::copy(dataSets.begin(), dataSets.end(), m_nearDataSets);
        m_dataSets = { m_nearDataSets, count };
    } else {
        m_farDataSets = dataSets;
        m_dataSets = m_farDataSets;
        m_farAliases.resize(count - kNearDataSets);
    }
    // The room of the last run's names is taken again: an engine merges letter after letter.
    for (FieldNames& names : m_fieldNames)
        names.Read = false;
    m_oneCharName = false;
    for (size_t i = 0; i < dataSets.size(); ++i) {
        const std::string name = dataSets[i] ? dataSets[i]->Name() : std::string();
        std::string& upper = aliasAt(i);
        upper.assign(TrimView(name));
        for (char& c : upper)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
        if (name.size() == 1)
            m_oneCharName = true;
    }
}

void TMgBaseReport::clearRunDataSets()
{
    m_dataSets = {};
    m_farDataSets.clear();
    m_farAliases.clear();
    for (FieldNames& names : m_fieldNames)
        names.Read = false;
    m_oneCharName = false;
}

namespace
{

char upperAscii(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

// Field names compare A to Z without regard to case, as their upper-cased texts would: the hash
// sets bit 5 of every byte, so names that differ only in the case of letters hash alike. Eight
// bytes at a time, as a name is hashed for every tag.
// Inlined where a lookup asks: it is most of a lookup's work.
[[gnu::always_inline]] inline uint32_t upperHash(std::string_view text)
{
    constexpr uint64_t kCase = 0x2020202020202020ull;
    constexpr uint64_t kMix = 0x9E3779B97F4A7C15ull;
    const size_t size = text.size();
    uint64_t h = size;
    auto mix = [&](uint64_t w) {
        h = (h ^ (w | kCase)) * kMix;
        h ^= h >> 29;
    };
    if (size >= 8) {
        uint64_t w;
        for (size_t i = 0; i + 8 < size; i += 8) {
            std::memcpy(&w, text.data() + i, 8);
            mix(w);
        }
        // The last eight bytes, over the word before where they meet it.
        std::memcpy(&w, text.data() + size - 8, 8);
        mix(w);
    } else if (size >= 4) {
        // The first four bytes and the last four, over each other where they meet.
        uint32_t first, last;
        std::memcpy(&first, text.data(), 4);
        std::memcpy(&last, text.data() + size - 4, 4);
        mix(static_cast<uint64_t>(first) << 32 | last);
    } else {
        uint64_t w = 0;
        for (const char c : text)
            w = (w << 8) | static_cast<uint8_t>(c);
        mix(w);
    }
    return static_cast<uint32_t>(h ^ (h >> 32));
}

[[gnu::always_inline]] inline bool sameUpper(std::string_view a, std::string_view b)
{
    const size_t size = a.size();
    if (size != b.size())
        return false;
    // Most names are written as the data set names them: equal texts are told eight bytes a step.
    if (size >= 8) {
        uint64_t x, y;
        size_t i = 0;
        bool equal = true;
        for (; i + 8 < size && equal; i += 8) {
            std::memcpy(&x, a.data() + i, 8);
            std::memcpy(&y, b.data() + i, 8);
            equal = x == y;
        }
        if (equal) {
            std::memcpy(&x, a.data() + size - 8, 8);
            std::memcpy(&y, b.data() + size - 8, 8);
            if (x == y)
                return true;
        }
    } else if (size >= 4) {
        uint32_t x1, y1, x2, y2;
        std::memcpy(&x1, a.data(), 4);
        std::memcpy(&y1, b.data(), 4);
        std::memcpy(&x2, a.data() + size - 4, 4);
        std::memcpy(&y2, b.data() + size - 4, 4);
        if (x1 == y1 && x2 == y2)
            return true;
    }
    for (size_t k = 0; k < size; ++k)
        if (upperAscii(a[k]) != upperAscii(b[k]))
            return false;
    return true;
}

// Enters a field under its name's hash h unless a field before it has the same name: the first
// field of a name is the one found.
template <class NameOf> void addName(uint64_t* table, size_t mask, uint32_t h, size_t index, NameOf nameOf)
{
    for (size_t at = h & mask;; at = (at + 1) & mask) {
        const uint64_t entry = table[at];
        if (entry == 0) {
            table[at] = static_cast<uint64_t>(h) << 32 | (index + 1);
            return;
        }
        if (static_cast<uint32_t>(entry >> 32) == h && sameUpper(nameOf(static_cast<uint32_t>(entry) - 1), nameOf(index)))
            return;
    }
}

} // namespace

uint64_t* TMgBaseReport::FieldNames::clearTable(size_t count)
{
    size_t room = 8;
    while (room < 2 * count)
        room *= 2;
    Mask = room - 1;
    if (room <= kNearRoom) {
        std::fill(Near, Near + room, uint64_t { 0 });
        return Near;
    }
    Table.assign(room, 0);
    return Table.data();
}

TMgBaseReport::FieldNames* TMgBaseReport::fieldNamesOf(int dataSetIndex)
{
    if (dataSetIndex < 0 || dataSetIndex >= DataSetCount() || !m_dataSets[static_cast<size_t>(dataSetIndex)])
        return nullptr;
    TMgDataSet& ds = *m_dataSets[static_cast<size_t>(dataSetIndex)];
    if (m_fieldNames.size() < m_dataSets.size())
        m_fieldNames.resize(m_dataSets.size());
    FieldNames& names = m_fieldNames[static_cast<size_t>(dataSetIndex)];
    // Within a run the names are read again when the data set was reopened since.
    if (names.current(ds))
        return &names;
    names.Read = false;
    const auto count = static_cast<size_t>(std::max(0, ds.FieldCount()));
    const uint64_t stamp = ds.FieldsStamp();
    if (names.Valid && names.Source == &ds && stamp != 0 && stamp == names.Stamp && names.Count == count) {
        names.Read = true;
        return &names;
    }
    return readFieldNames(names, ds, count, stamp) ? &names : nullptr;
}

bool TMgBaseReport::readFieldNames(FieldNames& names, TMgDataSet& ds, size_t count, uint64_t stamp)
{
    const bool keptCopies = names.Valid && !names.Viewed;
    names.Valid = false;
    names.Source = nullptr;
    if (!viewFieldNames(names, ds, count, stamp)
        && !copyFieldNames(names, ds, count, keptCopies && names.Names.size() == count))
        return false;
    names.Count = count;
    names.Valid = true;
    names.Source = &ds;
    names.Stamp = stamp;
    names.Read = true;
    return true;
}

// The names where a stamped data set keeps them, for as many fields as are seen in place: none is
// copied, and the table is made anew. False, having left the names copied before as they were,
// where the first field copies its name; false too where a later one does.
bool TMgBaseReport::viewFieldNames(FieldNames& names, TMgDataSet& ds, size_t count, uint64_t stamp)
{
    std::string_view name;
    const TMgField* first = stamp != 0 && count > 0 && count <= std::size(names.NearViews) ? ds.Fields(0) : nullptr;
    if (!first || !first->FieldNameView(name))
        return false;
    names.Names.clear();
    names.Viewed = true;
    uint64_t* const table = names.clearTable(count);
    const auto nameOf = [&names](size_t index) { return names.nameAt(index); };
    for (size_t i = 0;;) {
        names.NearViews[i] = { name.data(), name.size() };
        addName(table, names.Mask, upperHash(name), i, nameOf);
        if (++i == count)
            return true;
        const TMgField* field = ds.Fields(static_cast<int>(i));
        if (!field || !field->FieldNameView(name))
            return false;
    }
}

// The names as the data set copies them; the table is made again only where one differs from
// the names kept (kept: they are this data set's last names, as many).
bool TMgBaseReport::copyFieldNames(FieldNames& names, TMgDataSet& ds, size_t count, bool kept)
{
    bool same = kept;
    size_t i = 0;
    // Compared in place while they are the names kept; from the first that differs (or with none
    // kept), each is taken as the data set answers it, without a name made first to be replaced.
    if (same) {
        for (; i < count; ++i) {
            const TMgField* field = ds.Fields(static_cast<int>(i));
            if (!field)
                return false;
            std::string name = field->FieldName();
            if (name != names.Names[i]) {
                same = false;
                names.Names[i] = std::move(name);
                ++i;
                break;
            }
        }
    } else {
        names.Names.clear();
        names.Names.reserve(count);
    }
    for (; i < count; ++i) {
        const TMgField* field = ds.Fields(static_cast<int>(i));
        if (!field)
            return false;
        if (i < names.Names.size())
            names.Names[i] = field->FieldName();
        else
            names.Names.push_back(field->FieldName());
    }
    names.Viewed = false;
    if (same)
        return true;
    uint64_t* const table = names.clearTable(count);
    const auto nameOf = [&names](size_t index) { return names.nameAt(index); };
    for (size_t k = 0; k < count; ++k)
        addName(table, names.Mask, upperHash(names.Names[k]), k, nameOf);
    return true;
}

bool TMgBaseReport::FindDataSetField(
    const std::string_view& alias, const std::string_view& name, int& dataSetIndex, int& fieldIndex)
{
    const bool position = name.size() >= 3 && name.front() == '(' && name.back() == ')';
    // A one-letter alias as DataSetIndexOfAlias answers it first, without its call.
    const char letter = alias.size() == 1 ? static_cast<char>(alias[0] & ~0x20) : 0;
    const int index = position                             ? -1
        : letter >= 'A' && letter <= 'Z' && !m_oneCharName ? letter - 'A'
                                                           : DataSetIndexOfAlias(alias);
    // The names this run has read already, as fieldNamesOf would answer them, without its call.
    FieldNames* names = nullptr;
    if (!position && index >= 0 && static_cast<size_t>(index) < m_fieldNames.size()
        && static_cast<size_t>(index) < m_dataSets.size()) {
        FieldNames& kept = m_fieldNames[static_cast<size_t>(index)];
        const TMgDataSet* ds = m_dataSets[static_cast<size_t>(index)];
        if (ds && kept.current(*ds))
            names = &kept;
    }
    if (!names && !position)
        names = fieldNamesOf(index);
    if (!names)
        return TMgEvalContext::FindDataSetField(alias, name, dataSetIndex, fieldIndex);
    dataSetIndex = index;
    fieldIndex = -1;
    const uint32_t h = upperHash(name);
    const uint64_t* const table = names->table();
    const size_t mask = names->Mask;
    for (size_t at = h & mask;; at = (at + 1) & mask) {
        const uint64_t entry = table[at];
        if (entry == 0)
            return false;
        const uint32_t field = static_cast<uint32_t>(entry) - 1;
        if (static_cast<uint32_t>(entry >> 32) == h && sameUpper(names->nameAt(field), name)) {
            fieldIndex = static_cast<int>(field);
            return true;
        }
    }
}

int TMgBaseReport::DataSetIndexOfAlias(std::string_view alias) const
{
    // Compared in place, A to Z without regard to case, as the upper-cased text would compare:
    // every field tag of a run asks. Most aliases are one letter, which names the data set of
    // its place in the alphabet unless a data set is named so.
    if (alias.size() == 1 && !m_oneCharName) {
        const char letter = alias[0] >= 'a' && alias[0] <= 'z' ? static_cast<char>(alias[0] - 32) : alias[0];
        if (letter >= 'A' && letter <= 'Z')
            return letter - 'A';
    }
    const std::string_view a = TrimView(alias);
    if (a.empty())
        return -1;
    auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
    auto byName = [&]() -> int {
        for (size_t index = 0; index < m_dataSets.size(); ++index) {
            const std::string& name = aliasAt(index);
            if (name.size() != a.size())
                continue;
            size_t k = 0;
            while (k < a.size() && upper(a[k]) == name[k])
                ++k;
            if (k == a.size())
                return static_cast<int>(index);
        }
        return -1;
    };
    if (a.size() == 1 && m_oneCharName) {
        const int found = byName();
        if (found >= 0)
            return found;
    }
    const char letter = upper(a[0]);
    if (a.size() == 1 && letter >= 'A' && letter <= 'Z')
        return letter - 'A';
    return byName();
}

// ----- template and streams -----

void TMgBaseReport::LoadTemplate()
{
    // Read with the system's own calls: a stream object costs more to set up than the read of a
    // letter's template, and an engine is made for every letter.
    m_reader.ReadPos = 1;
    struct stat info {
    };
    if (m_inFile.empty() || ::stat(m_inFile.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        throw EIOError("Can't read report template from file: " + m_inFile);
    // Template positions are 32-bit in the compiled form.
    if (info.st_size < 0 || static_cast<uintmax_t>(info.st_size) > static_cast<uintmax_t>(INT32_MAX - 2))
        throw EIOError("Can't read file " + m_inFile);
    const int fd = ::open(m_inFile.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw EIOError("Can't read file " + m_inFile);
    const auto size = static_cast<size_t>(info.st_size);
    // Read into the last template's room: over its bytes where they stand when it is as long,
    // else through a buffer on the stack, so that no room is filled with zeros first.
    std::string text = std::move(m_templateRoom);
    m_templateRoom.clear();
    const bool inPlace = text.size() >= size;
    if (inPlace) {
        text.resize(size);
    } else {
        text.clear();
        text.reserve(size);
    }
    char chunk[16384];
    size_t got = 0;
    bool failed = false;
    while (got < size) {
        char* const at = inPlace ? text.data() + got : chunk;
        const size_t want = inPlace ? size - got : std::min(sizeof chunk, size - got);
        const ssize_t n = ::read(fd, at, want);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            failed = true;
        if (n <= 0)
            break;
        if (!inPlace)
            text.append(chunk, static_cast<size_t>(n));
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    if (failed)
        throw EIOError("Can't read file " + m_inFile);
    if (got < size)
        throw EIOError("Can't read report template from file: " + m_inFile);
    m_reader.load(std::move(text));
}

void TMgBaseReport::CreateWorkStream()
{
    if (m_streamOutput && m_callerStream && m_callerStream->isMemory()) {
        m_workStream.reset();
        m_workStream.reset(&m_memoryWork.emplace());
        return;
    }
    std::error_code ec;
    const std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
    if (ec)
        throw EIOError("Can't find the temporary folder");
    m_workFileName = createUniqueFile(temp.string(), "mgr", ".tmp");
    m_workStream.reset(std::make_unique<FileStream>(m_workFileName, FileStream::Mode::OpenExisting).release());
}

void TMgBaseReport::FreeWorkStream() noexcept
{
    if (m_output == m_workStream.get())
        m_output = nullptr;
    m_workStream.reset();
    if (!m_workFileName.empty()) {
        removeFileQuietly(m_workFileName);
        m_workFileName.clear();
    }
}

void TMgBaseReport::OpenOutput()
{
    if (m_streamOutput) {
        m_output = m_callerStream;
        m_output->seek(0);
        return;
    }
    // The new file is written beside OutFile and takes its place only when the run succeeds.
    const std::filesystem::path target(m_outFile);
    m_outTempName = createUniqueFile(target.parent_path().string(), ".mgr", ".tmp");
    m_outFileStream = std::make_unique<FileStream>(m_outTempName, FileStream::Mode::OpenExisting);
    m_output = m_outFileStream.get();
}

void TMgBaseReport::CommitOutput()
{
    if (m_streamOutput) {
        m_callerStream->truncate();
        return;
    }
    m_outFileStream->close();
    m_outFileStream.reset();
    m_output = nullptr;
    std::error_code ec;
    std::filesystem::rename(m_outTempName, m_outFile, ec);
    if (ec)
        throw EIOError("Can't write file " + m_outFile + ": " + ec.message());
    m_outTempName.clear();
}

void TMgBaseReport::CloseOutput() noexcept
{
    if (m_streamOutput && m_callerStream && m_output == m_callerStream)
        m_callerStream->seek(0);
    if (m_output == m_outFileStream.get())
        m_output = nullptr;
    m_outFileStream.reset();
    if (!m_outTempName.empty()) {
        removeFileQuietly(m_outTempName);
        m_outTempName.clear();
    }
    m_output = nullptr;
}

void TMgBaseReport::WriteOutput(std::string_view text)
{
    if (!m_output || text.empty())
        return;
    if (m_output->position() + static_cast<int64_t>(text.size()) > kMgMaxRunOutput)
        OutputTooLong();
    m_output->write(text);
}

void TMgBaseReport::OutputTooLong()
{
    throw EMgError("The merged letter would exceed " + std::to_string(kMgMaxRunOutput / (1024 * 1024))
        + " MB: the template repeats without end");
}

// ----- TMgBaseRTFReport -----

bool TMgBaseRTFReport::IsQuoteChar(unsigned char c) const
{
    return mg::IsQuoteChar(c);
}

bool TMgBaseRTFReport::IsQuotePair(unsigned char open, unsigned char close) const
{
    return mg::IsQuotePair(open, close);
}

bool TMgBaseRTFReport::IsQuotedLiteral(const std::string& s) const
{
    return mg::IsQuotedLiteral(s);
}

std::string TMgBaseRTFReport::CreateFileName(const std::string& dir, const std::string& prefix)
{
    return CreateFileName(dir, prefix, ".doc");
}

std::string TMgBaseRTFReport::CreateFileName(
    const std::string& dir, const std::string& prefix, const std::string& ext)
{
    std::error_code ec;
    if (!dir.empty() && !std::filesystem::is_directory(dir, ec))
        throw EIOError("CreateFileName: directory " + dir + " does not exist");
    const std::string extension = ext.empty() || ext[0] == '.' ? ext : "." + ext;
    return createUniqueFile(dir, prefix, extension);
}

void TMgBaseRTFReport::AddOutputSegment(TMgRecordKind kind)
{
    TMgOutSegment segment;
    segment.Start = m_segments.empty() ? 0 : m_segments.back().Finish;
    segment.Finish = m_workStream ? m_workStream->size() : 0;
    segment.Kind = kind;
    m_segments.push_back(segment);
}

void TMgBaseRTFReport::writeTableOf(TMgRecordKind kind, ByteStream& out)
{
    switch (kind) {
    case TMgRecordKind::FontTableMark:
        writeFontTable(out, m_tables);
        break;
    case TMgRecordKind::ColorTableMark:
        writeColorTable(out, m_tables);
        break;
    case TMgRecordKind::StyleSheetMark:
        writeStyleSheet(out, m_tables);
        break;
    case TMgRecordKind::InfoMark:
        out.write(kEngineInfoGroup);
        break;
    default:
        break;
    }
}

size_t TMgBaseRTFReport::tableSizeOf(TMgRecordKind kind) const
{
    switch (kind) {
    case TMgRecordKind::FontTableMark:
        return fontTableSize(m_tables);
    case TMgRecordKind::ColorTableMark:
        return colorTableSize(m_tables);
    case TMgRecordKind::StyleSheetMark:
        return styleSheetSize(m_tables);
    case TMgRecordKind::InfoMark:
        return kEngineInfoGroup.size();
    default:
        return 0;
    }
}

char* TMgBaseRTFReport::putTableOf(TMgRecordKind kind, char* to) const
{
    switch (kind) {
    case TMgRecordKind::FontTableMark:
        return putFontTable(to, m_tables);
    case TMgRecordKind::ColorTableMark:
        return putColorTable(to, m_tables);
    case TMgRecordKind::StyleSheetMark:
        return putStyleSheet(to, m_tables);
    case TMgRecordKind::InfoMark:
        std::memcpy(to, kEngineInfoGroup.data(), kEngineInfoGroup.size());
        return to + kEngineInfoGroup.size();
    default:
        return to;
    }
}

} // namespace mg
