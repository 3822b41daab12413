#include "RiskDetailsPanel.h"

#include "frmMain.h"
#include "util/Twips.h"

#include <QGroupBox>
#include <QPushButton>
#include <QTabWidget>

namespace qrv {

RiskDetailsPanel::RiskDetailsPanel(frmMain& window, AppContext& app) : QObject(&window), window_(window), app_(app)
{
    QWidget* client = window.Client();
    frameRiskDetails_ = new QGroupBox(QStringLiteral("Risk"), client);
    frameRiskDetails_->setObjectName(QStringLiteral("frameRiskDetails"));
    PlaceTwips(frameRiskDetails_, 4080, 0, 3495, 1860);
    frameRiskDetails_->hide();

    cmdEditRiskProperties_ = new QPushButton(QStringLiteral("Edit Risk Properties (Ctrl+E) ..."), client);
    cmdEditRiskProperties_->setObjectName(QStringLiteral("cmdEditRiskProperties"));
    PlaceTwips(cmdEditRiskProperties_, 4080, 1920, 3435, 435);

    tabRiskDetails_ = new QTabWidget(client);
    tabRiskDetails_->setObjectName(QStringLiteral("tabRiskDetails"));
    PlaceTwips(tabRiskDetails_, 4680, 2400, 3495, 4395);
    tabRiskDetails_->addTab(new QWidget, QStringLiteral("Risk Details"));
    tabRiskDetails_->addTab(new QWidget, QStringLiteral("Costs"));
}

void RiskDetailsPanel::Initialise() {}
void RiskDetailsPanel::Layout(int, int) {}
void RiskDetailsPanel::ShowFirstStage(const Risk&, int, int, bool, bool) {}
void RiskDetailsPanel::ShowSecondStage(const Risk&, int, int, bool, bool) {}
void RiskDetailsPanel::EnableRiskValueMenu(bool) {}
void RiskDetailsPanel::UpdateRiskProperty(const QString&, const QString&) {}
void RiskDetailsPanel::ShowRiskBars(int, int) {}
void RiskDetailsPanel::ShowWeightPercentage(const Risk&) {}
void RiskDetailsPanel::PopulateEmployeesDropdown() {}
void RiskDetailsPanel::FireTabRiskDetailsClick() {}

} // namespace qrv
