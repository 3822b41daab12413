/*
 * Lets the user pick a profile file to import, either from the remembered imports in
 * app_.RecentImportList or by browsing. Initialise fills the list so that row n shows the file
 * name of RecentImportList[n]. ShowSelected, BrowseForImportFile and ImportChosenFile all rely on
 * that match and read the full path by row. OK or a double click on a row asks for confirmation,
 * keeps the path in chosenPath_ and accepts the dialog.
 */
#include "frmImport.h"

#include "InfoPanel.h"
#include "state/AppContext.h"
#include "util/FileFilters.h"
#include "util/Files.h"
#include "util/TextRoutines.h"
#include "util/Twips.h"
#include "util/UserPrompts.h"
#include "util/ControlBuilders.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace qrv {

frmImport::frmImport(AppContext& app, QString defaultExportPath, QWidget* parent)
    : QDialog(parent, FixedDialogFlags),
      app_(app), defaultExportPath_(std::move(defaultExportPath))
{
    setObjectName(QStringLiteral("frmImport"));
    // The window's design font (MS Sans Serif 8) in its metric-compatible free form.
    setFont(QFont(QStringLiteral("Liberation Sans"), 8));
    setWindowTitle(QStringLiteral("Import"));
    setFixedSize(Px(9615), Px(5880));

    QLabel* border = MakeLabel(this, QStringLiteral("lblBorder"), QString());
    border->setFrameShape(QFrame::Box);
    PlaceTwips(border, 6120, 120, 3375, 5655);

    QLabel* label3 = MakeLabel(this, QStringLiteral("Label3"),
                               QStringLiteral("Select a risk profile to import and press 'OK'"));
    label3->setAlignment(Qt::AlignCenter);
    label3->setWordWrap(true);
    QFont bold = label3->font();
    bold.setBold(true);
    label3->setFont(bold);
    PlaceTwips(label3, 6240, 240, 3135, 495);

    lstRecent_ = new QListWidget(this);
    lstRecent_->setObjectName(QStringLiteral("lstRecent"));
    PlaceTwips(lstRecent_, 6240, 840, 3135, 2400);
    // The selected path follows the current entry, by keyboard as well as by click.
    connect(lstRecent_, &QListWidget::currentRowChanged, this, &frmImport::ShowSelected);
    // A double click goes through the same checks and question as OK.
    connect(lstRecent_, &QListWidget::itemDoubleClicked, this, &frmImport::ImportChosenFile);

    auto* cmdBrowse = new QPushButton(QStringLiteral("&Browse..."), this);
    cmdBrowse->setObjectName(QStringLiteral("cmdBrowse"));
    cmdBrowse->setAutoDefault(false);
    PlaceTwips(cmdBrowse, 8160, 3240, 1215, 375);
    connect(cmdBrowse, &QPushButton::clicked, this, &frmImport::BrowseForImportFile);

    PlaceTwips(MakeLabel(this, QStringLiteral("Label2"), QStringLiteral("Selected:")), 6240, 3480, 1575, 255);
    lblSelected_ = MakeLabel(this, QStringLiteral("lblSelected"), QString());
    lblSelected_->setWordWrap(true);
    lblSelected_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    PlaceTwips(lblSelected_, 6360, 3720, 2895, 1095);

    auto* cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    PlaceTwips(cmdOK, 6360, 5160, 1335, 375);
    connect(cmdOK, &QPushButton::clicked, this, &frmImport::ImportChosenFile);

    auto* cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);
    PlaceTwips(cmdCancel, 7920, 5160, 1335, 375);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmImport::Initialise()
{
    FillInfoPanel(this, app_);
    lstRecent_->clear();
    // Entries are inserted at the top in reverse order, so the list ends up in RecentImportList's
    // order. For A, B, C it reads C, then B C, then A B C.
    for (qsizetype i = app_.RecentImportList.size() - 1; i >= 0; --i)
        AddImportListEntry(app_.RecentImportList[i]);
    // The first entry becomes current when there is one. ShowSelected then shows its full path, or
    // clears the label when the list is empty.
    if (lstRecent_->count() > 0)
        lstRecent_->setCurrentRow(0);
    ShowSelected();
}

void frmImport::AddImportListEntry(const QString& path)
{
    // Only the file name is shown. The full path stays in RecentImportList at the same row.
    lstRecent_->insertItem(0, FileNameOfPath(path));
}

void frmImport::ShowSelected()
{
    const int row = lstRecent_->currentRow();
    // value() gives an empty string for a row outside RecentImportList instead of failing.
    lblSelected_->setText(row < 0 ? QString() : app_.RecentImportList.value(row));
}

void frmImport::BrowseForImportFile()
{
    // Browsing starts at the default export path. A cancelled dialog changes nothing.
    const QString path = app_.prompts.ShowOpenFileDialog(QStringLiteral("Select the Risk Profile to Import"),
                                                         defaultExportPath_, ProfileFileFilter, 1);
    if (path.isEmpty())
        return;
    // The path is prepended to RecentImportList and inserted at row 0 in the same step, keeping
    // rows and entries aligned. The new entry then becomes current.
    app_.RecentImportList.prepend(path);
    AddImportListEntry(path);
    lstRecent_->setCurrentRow(0);
    ShowSelected();
}

void frmImport::ImportChosenFile()
{
    const int row = lstRecent_->currentRow();
    const QListWidgetItem* item = lstRecent_->currentItem();
    // A row must be both current and selected. A current row whose selection was cleared counts as
    // no choice.
    if (row < 0 || !item || !item->isSelected()) {
        app_.prompts.ShowMessage(QStringLiteral("No filename is selected"));
        return;
    }
    const QString path = app_.RecentImportList.value(row);
    // When the user answers No, nothing is stored and the dialog stays open.
    if (!app_.prompts.AskYesNo(
            QStringLiteral("This will overwrite the subrisks from the currently selected risk with those from the "
                           "imported risk.") +
            LineBreak + LineBreak +
            QStringLiteral("Please note that imported risks will not include manager information.") + LineBreak +
            LineBreak + QStringLiteral("Are you sure that you want to continue?")))
        return;
    // The path is kept in chosenPath_ before accept, so it is already set when exec returns.
    chosenPath_ = path;
    accept();
}

} // namespace qrv
