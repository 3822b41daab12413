/*
 * Builds a profile from a sketch with extra text fields: employee lines are set aside, the rest
 * goes through SketchProfile, and then each risk line's text keys are applied to the risk built
 * from it. Risks are matched to lines by position, the tree's pre-order against the order of the
 * risk lines. Employee lines are applied last, so they can reach staff that a "staff:" line
 * already made.
 */
#pragma once

#include "SketchedProfile.h"
#include "analysis/ProfileDiff.h"
#include "model/Employee.h"

namespace qrv {

// A sketch (see SketchedProfile.h) with a few more keys for the texts of a risk, blanks written
// "_": nature= notes= btext= atext=; and lines "employee: Name field=value" for staff fields
// (title, phone, dept, notes).
inline void Sketch(Profile& profile, const QString& sketch)
{
    QStringList risks;
    QStringList employees;
    for (const QString& line : sketch.split(u'\n', Qt::SkipEmptyParts))
        (line.startsWith(QStringLiteral("employee:")) ? employees : risks) << line;
    SketchProfile(profile, risks.join(u'\n'));
    std::vector<Risk*> order;
    ForEachPreOrderMutable(profile.RootRisk(), [&order](Risk& risk) { order.push_back(&risk); });
    size_t next = 0;
    for (const QString& line : risks) {
        // Staff lines built no risk, so skipping them keeps each later line paired with its own
        // risk.
        if (line.startsWith(QStringLiteral("staff:")))
            continue;
        Risk& risk = *order.at(next++);
        for (const QString& option : line.split(u' ', Qt::SkipEmptyParts)) {
            const QString key = option.section(u'=', 0, 0);
            // Everything after the first "=" is the value; "notes=call_Ann" sets "call Ann".
            const QString value = option.section(u'=', 1).replace(u'_', u' ');
            if (key == u"nature")
                risk.Nature() = value;
            else if (key == u"notes")
                risk.RiskManagementNotes() = value;
            else if (key == u"btext")
                risk.BudgetText() = value;
            else if (key == u"atext")
                risk.ActualText() = value;
        }
    }
    for (const QString& line : employees) {
        const QStringList parts = line.mid(9).split(u' ', Qt::SkipEmptyParts);
        // Reusing a name from a "staff:" line keeps one employee rather than two.
        Employee* employee = profile.FindEmployeeByName(parts.value(0));
        if (!employee)
            employee = &profile.CreateEmployee(parts.value(0));
        const QStringList fields = {QStringLiteral("title"), QStringLiteral("phone"), QStringLiteral("dept"),
                                    QStringLiteral("notes")};
        for (const QString& option : parts.mid(1))
            SetEmployeeField(*employee, int(fields.indexOf(option.section(u'=', 0, 0))), option.section(u'=', 1));
    }
}

} // namespace qrv
