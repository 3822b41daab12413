#include "ManagerLists.h"

#include "ControlBuilders.h"
#include "model/Profile.h"

#include <QComboBox>

#include <algorithm>

namespace qrv {

void FillManagerList(QComboBox* list, const Profile& profile)
{
    QStringList names;
    for (const auto& employee : profile.EmployeeList())
        names.append(employee->Name);
    std::stable_sort(names.begin(), names.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    list->clear();
    list->addItem(NotSetEntry);
    list->addItems(names);
}

void ShowRiskManager(QComboBox* list, const QString& manager)
{
    // A staff member could be called "(not set)" in any capitals: names are searched after the first entry.
    for (int i = 1; i < list->count(); ++i) {
        if (list->itemText(i).compare(manager, Qt::CaseInsensitive) == 0) {
            list->setCurrentIndex(i);
            return;
        }
    }
    list->setCurrentIndex(list->count() > 0 ? 0 : -1);
}

QString ChosenManager(const QComboBox* list)
{
    // "(not set)" is found by its text, wherever it stands.
    const QString text = GetListSelection(list);
    return text == NotSetEntry ? QString() : text;
}

} // namespace qrv
