/*
 * Collects a target filename and a tick for each risk property, then writes the selected risk to
 * that file through WriteProfileFile. The constructor only builds the controls. Initialise must
 * run before the dialog is shown: it fills the info panel, puts the default path in the filename
 * box and resets app_.settings.Flags from AllPropertyFlags(true) before copying the flags into the
 * ticks. The Export button copies the ticks back into those same Flags, which the write then
 * reads. Only after that does it check the filename.
 */
#include "frmExport.h"

#include "InfoPanel.h"
#include "profile/ProfileWriter.h"
#include "report/ReportFiles.h"
#include "state/AppContext.h"
#include "util/FileFilters.h"
#include "util/Files.h"
#include "util/LinkSafety.h"
#include "util/Twips.h"
#include "util/UserPrompts.h"
#include "util/ControlBuilders.h"
#include "util/KeyboardRoutines.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qrv {

frmExport::frmExport(AppContext& app, QString defaultExportPath, QWidget* parent)
    : QDialog(parent, FixedDialogFlags),
      app_(app), defaultExportPath_(std::move(defaultExportPath))
{
    setObjectName(QStringLiteral("frmExport"));
    // The window's design font (MS Sans Serif 8) in its metric-compatible free form.
    setFont(QFont(QStringLiteral("Liberation Sans"), 8));
    setWindowTitle(QStringLiteral("Export"));
    setFixedSize(Px(9615), Px(5880));

    QLabel* border = MakeLabel(this, QStringLiteral("lblBorder"), QString());
    border->setFrameShape(QFrame::Box);
    PlaceTwips(border, 6120, 120, 3375, 5655);

    PlaceTwips(MakeLabel(this, QStringLiteral("lbl3"), QStringLiteral("Report Filename")), 6240, 240, 3135, 255);
    txtFilename_ = new QLineEdit(this);
    txtFilename_->setObjectName(QStringLiteral("txtFilename"));
    SelectAllOnFocus(txtFilename_);
    PlaceTwips(txtFilename_, 6240, 480, 3135, 285);

    auto* cmdBrowse = new QPushButton(QStringLiteral("&Browse..."), this);
    cmdBrowse->setObjectName(QStringLiteral("cmdBrowse"));
    // Not auto-default, so Enter still goes to Export while Browse has the focus.
    cmdBrowse->setAutoDefault(false);
    PlaceTwips(cmdBrowse, 8280, 765, 1095, 315);
    connect(cmdBrowse, &QPushButton::clicked, this, &frmExport::BrowseForExportFile);

    const QString captions[13] = {
        QStringLiteral("Definition"),     QStringLiteral("Weight"),       QStringLiteral("Tolerable Risk"),
        QStringLiteral("Due Date"),       QStringLiteral("Risk Management Notes"), QStringLiteral("Budget Notes"),
        QStringLiteral("Budget Value"),   QStringLiteral("Actual Notes"), QStringLiteral("Actual Value"),
        QStringLiteral("Amount Left to Spend"), QStringLiteral("Managers"), QStringLiteral("References"),
        QStringLiteral("Subrisks")};
    // Only indices 0 to 8 are placed, one every 300 twips. Index 8 lands at 1080 + 2400 = 3480 and
    // ends at 3780, above the note at 4320. The other four are hidden but are still read back by
    // ReadPropertyChecks.
    for (int k = 0; k < 13; ++k) {
        chkProperty_[k] = new QCheckBox(captions[k], this);
        chkProperty_[k]->setObjectName(ControlArrayName("chkProperty", k));
        if (k <= 8)
            PlaceTwips(chkProperty_[k], 6720, 1080 + 300 * k, 2415, 300);
        else
            chkProperty_[k]->hide(); // kept ticked: references are always exported
    }

    QLabel* label1 =
        MakeLabel(this, QStringLiteral("Label1"), QStringLiteral("Please note that manager information cannot be exported"));
    label1->setAlignment(Qt::AlignCenter);
    label1->setWordWrap(true);
    QFont bold = label1->font();
    bold.setBold(true);
    label1->setFont(bold);
    PlaceTwips(label1, 6360, 4320, 2895, 735);

    auto* cmdExport = new QPushButton(QStringLiteral("&Export"), this);
    cmdExport->setObjectName(QStringLiteral("cmdExport"));
    cmdExport->setDefault(true);
    PlaceTwips(cmdExport, 6360, 5160, 1380, 375);
    // The ticks are copied first, because the write takes its flags from app_.settings.Flags.
    connect(cmdExport, &QPushButton::clicked, this, [this] {
        ReadPropertyChecks();
        ExportSelectedRisk();
    });

    auto* cmdClose = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setAutoDefault(false);
    PlaceTwips(cmdClose, 7920, 5160, 1380, 375);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
}

void frmExport::Initialise()
{
    FillInfoPanel(this, app_);
    txtFilename_->setText(defaultExportPath_);
    // Each opening starts from these flags, whatever was ticked the time before.
    app_.settings.Flags = AllPropertyFlags(true);
    for (int k = 0; k < 13; ++k)
        SetChecked(chkProperty_[k], app_.settings.Flags[size_t(k)]);
}

void frmExport::ReadPropertyChecks()
{
    for (int k = 0; k < 13; ++k)
        app_.settings.Flags[size_t(k)] = IsChecked(chkProperty_[k]);
}

void frmExport::BrowseForExportFile()
{
    // A cancelled dialog gives an empty path and leaves the box as it was. A chosen path is shown
    // fully selected, so typing replaces it.
    const QString path = app_.prompts.ShowSaveFileDialog(QStringLiteral("Select the Export Filename"),
                                                         txtFilename_->text(), ProfileFileFilter, 1);
    if (path.isEmpty())
        return;
    txtFilename_->setFocus();
    txtFilename_->setText(path);
    SelectAllText(txtFilename_);
}

void frmExport::ExportSelectedRisk()
{
    // The checks run in order, and each failure keeps the dialog open with the focus back in the
    // box: an empty name, the open profile's own file, a refused link, then an existing path the
    // user declines to overwrite.
    const QString filename = txtFilename_->text();
    if (filename.isEmpty()) {
        txtFilename_->setFocus();
        app_.prompts.ShowMessage(QStringLiteral("Please enter a filename"));
        return;
    }
    if (IsSameFile(filename, app_.profile.CurrentProfileFile)) {
        txtFilename_->setFocus();
        SelectAllText(txtFilename_);
        app_.prompts.ShowMessage(OpenProfileFileMessage(filename));
        return;
    }
    // A link counts as a file, also one that points nowhere: writing would create its target. A
    // link someone else planted in a shared folder is refused before anything is asked.
    const QString refused = RefusedLinkMessage(filename, LinkRule::StrangersLinks);
    if (!refused.isEmpty())
        app_.prompts.ShowMessage(refused);
    // A refused link returns before PathIsTaken is reached, so it never also brings up the
    // overwrite question.
    if (!refused.isEmpty() || (PathIsTaken(filename) && !app_.prompts.AskYesNo(OverwriteQuestion(filename)))) {
        txtFilename_->setFocus();
        SelectAllText(txtFilename_);
        return;
    }
    // With no selected risk the method returns silently and the dialog stays open.
    if (!app_.SelectedRisk)
        return;
    const QString error = WriteProfileFile(filename, app_.profile, *app_.SelectedRisk, false, app_.settings.Flags,
                                           app_.clock, &app_.log, app_.paths.StartupDirectory());
    // The dialog closes after the attempt whether the write failed or succeeded. A failure shows
    // only as its message.
    if (!error.isEmpty())
        app_.prompts.ShowMessage(error);
    else
        app_.prompts.ShowMessage(QStringLiteral("The selected risk has been exported to '") + filename + u'\'');
    accept();
}

} // namespace qrv
