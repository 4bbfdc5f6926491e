#pragma once

// Options, error classes and shared constants of the merge engine.

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>

namespace mg
{

// ---------------------------------------------------------------------------------------------
// Options

// The engine's options; the set is stored as one byte, one bit per option in this order.
enum class TMgRTFOption : uint8_t {
    eoGraphicsWmfCompatible, // pictures written in the metafile form
    eoGraphicsBinary, // picture data as raw bytes after \bin instead of hex pairs
    eoClearMissedFields, // an unresolved tag writes only its kept RTF codes
    eoDotAsColon, // "alias.field" is compiled as "alias:field"
    eoNumericFormatClearZero, // a formatted number without a significant digit is written empty
    eoKeepFrtfPar, // how inserted RTF handles paragraph marks
};

class TMgRTFOptions
{
public:
    constexpr TMgRTFOptions() = default;
    constexpr TMgRTFOptions(std::initializer_list<TMgRTFOption> options)
    {
        for (TMgRTFOption o : options)
            m_bits |= bit(o);
    }
    static constexpr TMgRTFOptions fromByte(uint8_t bits)
    {
        TMgRTFOptions s;
        s.m_bits = bits;
        return s;
    }

    constexpr uint8_t toByte() const { return m_bits; }
    constexpr bool contains(TMgRTFOption o) const { return (m_bits & bit(o)) != 0; }
    constexpr TMgRTFOptions& include(TMgRTFOption o)
    {
        m_bits |= bit(o);
        return *this;
    }
    constexpr TMgRTFOptions& exclude(TMgRTFOption o)
    {
        m_bits &= static_cast<uint8_t>(~bit(o));
        return *this;
    }
    constexpr bool operator==(const TMgRTFOptions&) const = default;

private:
    static constexpr uint8_t bit(TMgRTFOption o)
    {
        return static_cast<uint8_t>(1u << static_cast<unsigned>(o));
    }
    uint8_t m_bits = 0;
};

inline constexpr TMgRTFOptions kMgDefaultOptions { TMgRTFOption::eoGraphicsBinary,
    TMgRTFOption::eoDotAsColon };

// ---------------------------------------------------------------------------------------------
// Errors. Every failure of a run is one of these; each carries only its message. Errors that
// belong to no class of their own (operand types, report variables) are thrown as EMgError.

class EMgError : public std::runtime_error
{
public:
    explicit EMgError(const std::string& message)
        : std::runtime_error(message)
    {
    }
};

// The template or a table in it is not readable RTF.
class EBadRtfFormat : public EMgError
{
public:
    using EMgError::EMgError;
};

// Files and opening documents.
class EIOError : public EMgError
{
public:
    using EMgError::EMgError;
};

// SCAN blocks.
class EIllegalScanUse : public EMgError
{
public:
    using EMgError::EMgError;
};

// Functions and user-defined functions.
class EIllegalFunctionUse : public EMgError
{
public:
    using EMgError::EMgError;
};

// IF blocks.
class EIllegalIFUse : public EMgError
{
public:
    using EMgError::EMgError;
};

// ---------------------------------------------------------------------------------------------
// Locale. Everything locale-dependent that a letter shows comes from one value handed to the
// engine; the default is the US profile the program uses everywhere.

struct TMgLocale {
    char DecimalSeparator = '.';
    char ThousandSeparator = ',';
    char DateSeparator = '/';
    char TimeSeparator = ':';
    std::string CurrencyString = "$";
    // Position of the currency symbol: 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $".
    int CurrencyFormat = 0;
    // Negative currency form, 0 to 15 in the usual order; 0 is "($1)".
    int NegCurrFormat = 0;
    int CurrencyDecimals = 2;
    std::string ShortDateFormat = "MM/dd/yyyy";
    std::string LongDateFormat = "dddd, MMMM dd, yyyy";
    std::string ShortTimeFormat = "h:mm AMPM";
    std::string LongTimeFormat = "h:mm:ss AMPM";
    std::string TimeAMString = "AM";
    std::string TimePMString = "PM";
};

// ---------------------------------------------------------------------------------------------
// Shared constants

// Value types of report variables and field values.
enum class TMgValueType : int {
    None = 0,
    String = 1,
    Number = 2,
    Boolean = 3,
    Date = 4,
};

// The format part of every compiled value: the format function (0 none), its width and decimals.
struct TMgFormatSpec {
    int32_t FormatId = 0;
    int32_t Width = 18;
    int32_t Decimals = 2;
    bool operator==(const TMgFormatSpec&) const = default;
};

inline constexpr const char* kMgNoErrors = "No errors.";
inline constexpr const char* kMgDefaultOutFile = "outfile.doc";
inline constexpr const char* kMgDefaultTrueValue = "True";
inline constexpr const char* kMgDefaultFalseValue = "False";
inline constexpr uint8_t kMgDefaultCharset = 1;

} // namespace mg
