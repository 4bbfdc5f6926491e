#pragma once

#include <QString>

#include <functional>

class QPrinter;

namespace tsln::rtf
{

class PageLayout;

// Prints laid-out pages on a printer (a CUPS queue, or a PDF file), each page at its letter box.
class PagePrinter
{
public:
    enum class Result { Printed, Cancelled, Failed };

    struct Hooks {
        std::function<void()> begin; // before the first page
        std::function<void()> end; // after the last page, also on failure
        std::function<void(int page, int count)> progress; // after each page, pages from 1
        std::function<bool()> cancelled; // asked before each page
    };

    Result print(
        const PageLayout& pages, QPrinter* printer, const QString& jobTitle, const Hooks& hooks = {});
    QString errorString() const { return m_error; }

private:
    Result fail(const QString& message);

    QString m_error;
};

} // namespace tsln::rtf
