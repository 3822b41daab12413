#include "ProfileWriter.h"

#include "SaveFile.h"
#include "app/ActivityLog.h"
#include "model/Profile.h"
#include "util/Clock.h"
#include "util/Dates.h"
#include "util/NumberText.h"
#include "util/TextCodec.h"
#include "util/TextRoutines.h"

#include <new>
#include <vector>

namespace qrv {

namespace {

const QString kDashes = QStringLiteral("#-------------------------------------------");
constexpr QStringView kEmptyPiece = u"@@@@";
constexpr QStringView kEnd = u"\r\n";

QString Tabs(int count)
{
    return QString(count, u'\t');
}

void WriteLine(QString& out, QStringView indentation, QStringView text)
{
    out += indentation;
    out += text;
    out += kEnd;
}

void WriteProperty(QString& out, QStringView indentation, QStringView key, QStringView value)
{
    out += indentation;
    out += key;
    out += u'=';
    out += value;
    out += kEnd;
}

void WriteFileHeader(QString& out, const Profile& profile, const QDateTime& updatedAt)
{
    const QDate date = updatedAt.date();
    WriteLine(out, {}, kDashes);
    WriteLine(out, {}, u"#  Brackwell");
    WriteLine(out, {}, u"#  Quorvane");
    WriteLine(out, {}, u"#  Risk Profile");
    // A path may hold line breaks (Linux allows them): written as blanks, the header stays nine lines.
    QString path = profile.CurrentProfileFile;
    path.replace(u'\r', u' ').replace(u'\n', u' ');
    WriteLine(out, {}, QStringLiteral("#  '") + path + u'\'');
    WriteLine(out, {},
              QStringLiteral("#  Last updated at ") + FormatTime(updatedAt.time()) + QStringLiteral(" on ") +
                  QStringLiteral("%1/%2/%3")
                      .arg(date.year(), 4, 10, QLatin1Char('0'))
                      .arg(date.month(), 2, 10, QLatin1Char('0'))
                      .arg(date.day(), 2, 10, QLatin1Char('0')));
    WriteLine(out, {}, u"#  Please do not alter this file by hand");
    WriteLine(out, {}, kDashes);
    WriteLine(out, {}, {});
}

void WriteEmployeeDefinitions(QString& out, const Profile& profile)
{
    WriteLine(out, {}, u"EmployeeDefinitions=");
    WriteLine(out, {}, u"{");
    for (const auto& employee : profile.EmployeeList()) {
        WriteProperty(out, u"\t", u"Employee", employee->Name);
        WriteLine(out, u"\t", u"{");
        WriteProperty(out, u"\t\t", u"Title", employee->Title);
        WriteProperty(out, u"\t\t", u"Telephone", employee->Telephone);
        WriteProperty(out, u"\t\t", u"Department", employee->Department);
        WriteTextProperty(out, u"\t\t", u"Notes", employee->Notes);
        WriteLine(out, u"\t", u"}");
    }
    WriteLine(out, {}, u"}");
    WriteLine(out, {}, {});
}

void WriteRiskProperties(QString& out, const Risk& risk, int depth, bool fullSave, const PropertyFlags& flags)
{
    const QString indent = Tabs(depth + 1);
    auto wanted = [&](PropertyFlag flag) { return fullSave || flags[flag]; };
    WriteProperty(out, indent, u"Is100PerCentRisk", ValueToText(risk.Is100PerCentRisk()));
    if (wanted(FlagDefinition))
        WriteTextProperty(out, indent, u"Nature", risk.Nature);
    if (wanted(FlagWeight))
        WriteProperty(out, indent, u"Weight", QString::number(risk.Weight()));
    if (wanted(FlagTolerableRisk))
        WriteProperty(out, indent, u"TolerableRisk", QString::number(risk.TolerableRisk()));
    if (wanted(FlagDueDate))
        WriteProperty(out, indent, u"DueDate", risk.GetDueDate());
    if (wanted(FlagRiskManagementNotes))
        WriteTextProperty(out, indent, u"RiskManagementNotes", risk.RiskManagementNotes);
    if (wanted(FlagBudgetNotes))
        WriteTextProperty(out, indent, u"BudgetText", risk.BudgetText);
    if (wanted(FlagBudgetValue))
        WriteProperty(out, indent, u"BudgetValue", NumberToText(risk.BudgetValue));
    if (wanted(FlagActualNotes))
        WriteTextProperty(out, indent, u"ActualText", risk.ActualText);
    if (wanted(FlagActualValue))
        WriteProperty(out, indent, u"ActualValue", NumberToText(risk.ActualValue));
    if (fullSave && !risk.Manager(1).isEmpty())
        WriteProperty(out, indent, u"Manager1", risk.Manager(1));
    if (fullSave && !risk.Manager(2).isEmpty())
        WriteProperty(out, indent, u"Manager2", risk.Manager(2));
    if (wanted(FlagReferences)) {
        for (const Reference& reference : risk.References)
            WriteProperty(out, indent, reference.IsURL ? u"ReferenceURL" : u"ReferenceFile", reference.Name);
    }
}

// The nested blocks without recursion, so any depth of nesting can be written.
void WriteRiskBlocks(QString& out, const Risk& top, bool fullSave, const PropertyFlags& flags)
{
    struct Frame {
        const Risk* risk;
        size_t next;
    };
    std::vector<Frame> stack;
    auto open = [&](const Risk& risk) {
        const QString indent = Tabs(int(stack.size()));
        WriteProperty(out, indent, u"Risk", risk.Name);
        WriteLine(out, indent, u"{");
        WriteRiskProperties(out, risk, int(stack.size()), fullSave, flags);
        stack.push_back({&risk, 0});
    };
    open(top);
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next < frame.risk->Subrisks().size()) {
            open(*frame.risk->Subrisks()[frame.next++]);
            continue;
        }
        stack.pop_back();
        WriteLine(out, Tabs(int(stack.size())), u"}");
    }
}

} // namespace

void WriteTextProperty(QString& out, QStringView indentation, QStringView key, QStringView text)
{
    qsizetype start = 0;
    while (true) {
        const qsizetype lineBreak = text.indexOf(kEnd, start);
        const QStringView piece = lineBreak < 0 ? text.mid(start) : text.mid(start, lineBreak - start);
        WriteProperty(out, indentation, key, piece.isEmpty() ? kEmptyPiece : piece);
        if (lineBreak < 0 || lineBreak + 2 >= text.size())
            break;
        start = lineBreak + 2;
    }
}

QString MakeProfileText(const Profile& profile, const Risk& risk, bool fullSave, const PropertyFlags& flags,
                        const QDateTime& updatedAt)
{
    QString out;
    out.reserve(4096 + qsizetype(profile.RiskCount()) * 320);
    WriteFileHeader(out, profile, updatedAt);
    if (fullSave)
        WriteEmployeeDefinitions(out, profile);
    WriteRiskBlocks(out, risk, fullSave, flags);
    return out;
}

QString WriteProfileFile(const QString& path, const Profile& profile, const Risk& risk, bool fullSave,
                         const PropertyFlags& flags, const Clock& clock, ActivityLog* log)
{
    const QDateTime updatedAt(clock.Today(), clock.Now());
    QString error;
    try {
        error = WriteFileAtomically(path, EncodeText(MakeProfileText(profile, risk, fullSave, flags, updatedAt)));
    } catch (const std::bad_alloc&) {
        // One tab per level on every line: a tree nested many thousands deep needs more memory
        // than there is. The old file stays as it was.
        error = QStringLiteral("Error 7: Could not write to file '") + path + QStringLiteral("'.") + LineBreak +
                QStringLiteral("Out of memory");
    }
    if (!error.isEmpty())
        return error;
    if (log)
        log->LogActivity(QStringLiteral("Exported risk '") + risk.FullName() + QStringLiteral("' to file '") +
                         path + u'\'');
    return {};
}

} // namespace qrv
