#pragma once

#include <QString>

#include <functional>
#include <vector>

class QPrinter;

namespace tsln::rtf
{

class PageLayout;

// Prints laid-out pages on a printer (a CUPS queue, or a PDF file), each page at its letter box.
// Several letters go out as one job, each from a new page: a PDF file then holds them all.
class PagePrinter
{
public:
    enum class Result { Printed, Cancelled, Failed };

    struct Hooks {
        std::function<void()> begin; // before the first page
        std::function<void()> end; // after the last page, also on failure
        std::function<void(int page, int count)> progress; // after each page of the job, pages from 1
        std::function<bool()> cancelled; // asked before each page
    };

    Result print(
        const PageLayout& pages, QPrinter* printer, const QString& jobTitle, const Hooks& hooks = {});
    Result print(const std::vector<const PageLayout*>& letters, QPrinter* printer, const QString& jobTitle,
        const Hooks& hooks = {});
    QString errorString() const { return m_error; }

private:
    Result fail(const QString& message);

    QString m_error;
};

} // namespace tsln::rtf
