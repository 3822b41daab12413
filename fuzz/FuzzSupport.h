// Shared pieces of the libFuzzer harnesses.
#pragma once

#include "model/Profile.h"
#include "model/Risk.h"
#include "profile/ProfileReader.h"
#include "util/NumberText.h"
#include "util/TextCodec.h"

#include <QByteArrayView>
#include <QString>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <sys/mman.h>
#include <unistd.h>

namespace qrv::fuzz {

inline QByteArrayView Bytes(const std::uint8_t* data, size_t size)
{
    return {reinterpret_cast<const char*>(data), qsizetype(size)};
}

// Reads bytes as the program opens a file: the encoding detected, a byte-order mark skipped
// whatever follows it.
inline ParseResult Parse(QByteArrayView bytes, Profile& profile, bool namesAndValuesOnly = false)
{
    ReaderContext context;
    context.Encoding = DetectEncoding(bytes).encoding;
    context.NamesAndValuesOnly = namesAndValuesOnly;
    context.AppPath = QStringLiteral("/opt/quorvane");
    const qsizetype bom = bytes.startsWith(QByteArrayView("\xEF\xBB\xBF")) ? 3 : 0;
    return ParseProfile(bytes.sliced(bom), profile, context);
}

// A finding: says what differed and stops the run with a crash libFuzzer records.
[[noreturn]] inline void Fail(const char* what, const QString& detail = {})
{
    std::fprintf(stderr, "FINDING: %s %s\n", what, detail.toUtf8().constData());
    std::abort();
}

// The bytes as a file the loader can open, without touching the disk: one memory file per
// process, rewritten for every input.
inline QString AsFile(const std::uint8_t* data, size_t size)
{
    static const int fd = memfd_create("input", 0);
    if (fd < 0 || ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != ssize_t(size))
        Fail("memfd");
    return QStringLiteral("/proc/self/fd/%1").arg(fd);
}

inline bool SameNumber(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

// A value as the file can hold it: written with at most 15 significant digits (the file format's
// rule), so a value read with more is rounded once by a save and then stays.
inline bool SameWrittenNumber(double read, double readAgain)
{
    char buffer[kNumberTextCapacity];
    const qsizetype length = FormatNumberText(read, buffer);
    return SameNumber(LeadingNumber(buffer, length), readAgain);
}

// A multi-line text as the file can hold it: a line break at the very end is not written (the
// file format's rule), so a text read with trailing empty lines loses them on the next save.
inline QStringView WrittenText(const QString& text)
{
    QStringView view(text);
    while (view.endsWith(u"\r\n"))
        view.chop(2);
    return view;
}

// Every property of two trees, risk by risk; fails at the first difference.
inline void RequireSameTree(const Risk& a, const Risk& b)
{
    const QString where = a.FullName();
    if (a.Name() != b.Name())
        Fail("Name", where);
    if (WrittenText(a.Nature()) != WrittenText(b.Nature()))
        Fail("Nature", where);
    if (WrittenText(a.RiskManagementNotes()) != WrittenText(b.RiskManagementNotes()))
        Fail("RiskManagementNotes", where);
    if (WrittenText(a.BudgetText()) != WrittenText(b.BudgetText()) || !SameWrittenNumber(a.BudgetValue, b.BudgetValue))
        Fail("Budget", where);
    if (WrittenText(a.ActualText()) != WrittenText(b.ActualText()) || !SameWrittenNumber(a.ActualValue, b.ActualValue))
        Fail("Actual", where);
    if (a.Weight() != b.Weight() || a.Is100PerCentRisk() != b.Is100PerCentRisk())
        Fail("Weight", where);
    if (a.TolerableRisk() != b.TolerableRisk())
        Fail("TolerableRisk", where);
    if (a.Manager(1) != b.Manager(1) || a.Manager(2) != b.Manager(2))
        Fail("Managers", where);
    if (a.GetDueDate() != b.GetDueDate())
        Fail("DueDate", where);
    if (a.References() != b.References())
        Fail("References", where);
    if (a.Report != b.Report)
        Fail("Report", where);
    if (a.SubriskCount() != b.SubriskCount())
        Fail("SubriskCount", where);
    for (int i = 0; i < a.SubriskCount(); ++i)
        RequireSameTree(*a.SubriskAt(i), *b.SubriskAt(i));
}

inline void RequireSameStaff(const Profile& a, const Profile& b)
{
    const auto& left = a.EmployeeList();
    const auto& right = b.EmployeeList();
    if (left.size() != right.size())
        Fail("staff count");
    for (size_t i = 0; i < left.size(); ++i) {
        const Employee& x = *left[i];
        const Employee& y = *right[i];
        // Keys are handed out as the file is read, risks and staff from one counter: not compared.
        if (x.Name != y.Name || x.Title != y.Title || x.Telephone != y.Telephone ||
            x.Department != y.Department || WrittenText(x.Notes) != WrittenText(y.Notes))
            Fail("employee", x.Name);
    }
}

} // namespace qrv::fuzz
