#pragma once

#include "model/Profile.h"

#include <QStringList>

namespace qrv {

// Builds a small profile from a sketch, one risk a line, so a test shows its tree at a glance:
//   "Top"                       the top risk (no indentation)
//   " A 29 1"                   one blank per level, name, weight, present (1) or eliminated (0)
//   "  B1 1 1 tol=20 due=01/05/1999 m1=Ann m2=Bob budget=500 actual=100 file=/x url=http://y"
//   "staff: Ann, Bob"           staff members (any line)
// Risks are tolerable up to 100 unless `tol` says otherwise, so only what a test sets stands out.
inline void SketchProfile(Profile& profile, const QString& sketch)
{
    profile.Reset();
    std::vector<Risk*> path;
    for (const QString& line : sketch.split(u'\n', Qt::SkipEmptyParts)) {
        if (line.startsWith(QStringLiteral("staff:"))) {
            for (const QString& name : line.mid(6).split(u',', Qt::SkipEmptyParts))
                profile.CreateEmployee(name.trimmed());
            continue;
        }
        qsizetype depth = 0;
        while (depth < line.size() && line[depth] == u' ')
            ++depth;
        const QStringList parts = line.mid(depth).split(u' ', Qt::SkipEmptyParts);
        Risk* risk = nullptr;
        if (depth == 0) {
            risk = &profile.RootRisk();
            risk->Name() = parts.value(0);
            path = {risk};
        } else {
            path.resize(size_t(depth));
            risk = &profile.CreateRisk(parts.value(0), *path.back());
            path.push_back(risk);
        }
        risk->SetTolerableRisk(100);
        if (parts.size() > 1)
            risk->SetWeight(std::int16_t(parts[1].toInt()));
        if (parts.size() > 2)
            risk->SetIs100PerCentRisk(parts[2] == u"1");
        for (const QString& option : parts.mid(3)) {
            const QString key = option.section(u'=', 0, 0);
            const QString value = option.section(u'=', 1);
            if (key == u"tol")
                risk->SetTolerableRisk(value.toInt());
            else if (key == u"due")
                risk->SetDueDate(value);
            else if (key == u"m1")
                risk->SetManager(1, value);
            else if (key == u"m2")
                risk->SetManager(2, value);
            else if (key == u"budget")
                risk->BudgetValue = value.toDouble();
            else if (key == u"actual")
                risk->ActualValue = value.toDouble();
            else if (key == u"file")
                risk->References().append(Reference{value, false});
            else if (key == u"url")
                risk->References().append(Reference{value, true});
        }
    }
}

} // namespace qrv
