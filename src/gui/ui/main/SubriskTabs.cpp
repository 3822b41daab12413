#include "SubriskTabs.h"

#include "frmMain.h"
#include "util/Twips.h"

#include <QTabBar>
#include <QTabWidget>

namespace qrv {

SubriskTabs::SubriskTabs(frmMain& window, AppContext& app) : QObject(&window), window_(window), app_(app)
{
    tabSubrisks_ = new QTabWidget(window.Client());
    tabSubrisks_->setObjectName(QStringLiteral("tabSubrisks"));
    PlaceTwips(tabSubrisks_, 120, 2640, 4530, 3255);
    for (const char* caption : {"Subrisks", "Weight", "Contributory Risk", "Risk Value", "Cost"})
        tabSubrisks_->addTab(new QWidget, QString::fromLatin1(caption));
}

int SubriskTabs::ListTop() const
{
    return Tw(tabSubrisks_->tabBar()->sizeHint().height()) + 80;
}

void SubriskTabs::Initialise() {}
void SubriskTabs::Layout(int, int) {}
void SubriskTabs::InitialiseCharts() {}
void SubriskTabs::ShowSubrisks(const Risk&) {}
void SubriskTabs::FireTabSubrisksClick() {}

} // namespace qrv
