/*
 * Builds the Risk Map window around a RiskMapView and keeps its heading, Back Out button and
 * picture in step with the profile. The view reports a clicked risk through RiskChosen, which goes
 * to the main window's selectRisk link, and a new top risk through TopChanged, which rewrites the
 * heading. Signals from the tree model or the undo stack invalidate the view and rewrite the
 * heading too. ShowRiskMap keeps one window at a time, building a new one when the parent differs
 * and otherwise pointing the open one at the selected risk. Pictures are saved as SVG, drawn again
 * from the top risk, or as PNG, painted from the view.
 */
#include "frmRiskMap.h"

#include "RiskMapView.h"
#include "analysis/RiskMapSvg.h"
#include "profile/SaveFile.h"
#include "state/AppContext.h"
#include "util/UserPrompts.h"
#include "util/Accessibility.h"
#include "util/ControlBuilders.h"
#include "util/WindowPlacement.h"

#include <QAbstractItemModel>
#include <QBuffer>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QUndoStack>
#include <QVBoxLayout>

namespace qrv {

frmRiskMap::frmRiskMap(AppContext& app, RiskMapLinks links, QWidget* parent)
    : QDialog(parent), app_(app), links_(std::move(links))
{
    setObjectName(QStringLiteral("frmRiskMap"));
    setWindowTitle(QStringLiteral("Risk Map"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    resize(960, 680);

    auto* layout = new QVBoxLayout(this);
    lblRiskMapTop_ = MakeLabel(this, QStringLiteral("lblRiskMapTop"), QString());
    lblRiskMapTop_->setWordWrap(true);
    MarkAsNoCaption(lblRiskMapTop_);
    layout->addWidget(lblRiskMapTop_);

    picRiskMap_ = new RiskMapView(app_.profile, this);
    picRiskMap_->SetToday(app_.clock.Today());
    picRiskMap_->RiskChosen = [this](Risk* risk) {
        // The link may be empty, and then a risk chosen on the map selects nothing in the main
        // window.
        if (links_.selectRisk)
            links_.selectRisk(risk);
    };
    // Keeps the heading and the Back Out button in step whenever the view reports a different top
    // risk.
    picRiskMap_->TopChanged = [this] { ShowTopName(); };
    layout->addWidget(picRiskMap_, 1);

    // The legend: what each colour means.
    auto* legend = new QHBoxLayout();
    // Each map status gets one swatch and one caption, and ControlArrayName gives each index its
    // own object name.
    for (int i = 0; i < MapStatusCount; ++i) {
        const auto status = MapStatus(i);
        auto* swatch = new QFrame(this);
        swatch->setObjectName(ControlArrayName("shapeLegend", i));
        swatch->setFixedSize(16, 16);
        swatch->setFrameShape(QFrame::Box);
        swatch->setAutoFillBackground(true);
        QPalette palette = swatch->palette();
        palette.setColor(QPalette::Window, QColor(MapStatusFill(status)));
        palette.setColor(QPalette::WindowText, QColor(85, 85, 85));
        swatch->setPalette(palette);
        MarkAsDecoration(swatch);
        legend->addWidget(swatch);
        QLabel* text = MakeLabel(this, ControlArrayName("lblLegend", i), MapStatusText(status));
        MarkAsNoCaption(text);
        legend->addWidget(text);
        legend->addSpacing(12);
    }
    legend->addStretch(1);
    QLabel* area = MakeLabel(this, QStringLiteral("lblLegendArea"), QStringLiteral("Area: share of the value"));
    MarkAsNoCaption(area);
    legend->addWidget(area);
    layout->addLayout(legend);

    auto* buttons = new QHBoxLayout();
    QLabel* keys = MakeLabel(this, QStringLiteral("lblRiskMapKeys"),
                             QStringLiteral("Click selects a risk; double-click opens a branch; Backspace goes back out"));
    MarkAsNoCaption(keys);
    buttons->addWidget(keys, 1);
    cmdBack_ = new QPushButton(QStringLiteral("&Back Out"), this);
    cmdBack_->setObjectName(QStringLiteral("cmdBack"));
    // Back Out only asks the view to zoom out; ShowTopName disables it while the top risk has no
    // parent.
    connect(cmdBack_, &QPushButton::clicked, this, [this] { picRiskMap_->ZoomOut(); });
    cmdSavePicture_ = new QPushButton(QStringLiteral("&Save Picture..."), this);
    cmdSavePicture_->setObjectName(QStringLiteral("cmdSavePicture"));
    connect(cmdSavePicture_, &QPushButton::clicked, this, &frmRiskMap::SavePicture);
    cmdPrint_ = new QPushButton(QStringLiteral("&Print..."), this);
    cmdPrint_->setObjectName(QStringLiteral("cmdPrint"));
    connect(cmdPrint_, &QPushButton::clicked, this, &frmRiskMap::PrintMap);
    cmdClose_ = new QPushButton(QStringLiteral("&Close"), this);
    cmdClose_->setObjectName(QStringLiteral("cmdClose"));
    connect(cmdClose_, &QPushButton::clicked, this, &QDialog::close);
    // None of the buttons becomes default when focused, so Enter in the window presses none of
    // them.
    for (QPushButton* button : {cmdBack_, cmdSavePicture_, cmdPrint_, cmdClose_}) {
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);

    // Every change of the profile, whoever makes it, redraws the map when it is next shown.
    const auto redraw = [this] {
        // The heading is rewritten at once, because an edit may change the top risk's name or its
        // score.
        picRiskMap_->Invalidate();
        ShowTopName();
    };
    // Both links are optional, and without them the map does not follow the edits made elsewhere.
    if (QAbstractItemModel* model = links_.treeModel) {
        connect(model, &QAbstractItemModel::dataChanged, this, redraw);
        connect(model, &QAbstractItemModel::rowsInserted, this, redraw);
        connect(model, &QAbstractItemModel::rowsRemoved, this, redraw);
        connect(model, &QAbstractItemModel::rowsMoved, this, redraw);
        connect(model, &QAbstractItemModel::modelReset, this, redraw);
        connect(model, &QAbstractItemModel::layoutChanged, this, redraw);
    }
    if (links_.history)
        connect(links_.history, &QUndoStack::indexChanged, this, redraw);
}

void frmRiskMap::ShowRisk(const Risk* risk)
{
    // The heading comes second, because it reads the top risk back from the view.
    picRiskMap_->ShowRisk(risk);
    ShowTopName();
}

void frmRiskMap::ShowTopName()
{
    // The top risk is used without a check, so the view must already hold one; ShowRiskMap calls
    // ShowRisk before the window is shown.
    const Risk* top = picRiskMap_->TopRisk();
    // The score is cut to a whole number, so a risk of 37.9 reads ", Risk 37%".
    lblRiskMapTop_->setText(top->FullName() + QStringLiteral(", Risk ") + QString::number(int(top->CalculateRisk())) +
                            u'%');
    cmdBack_->setEnabled(top->Parent() != nullptr);
}

void frmRiskMap::SavePicture()
{
    const Risk& top = *picRiskMap_->TopRisk();
    QString suggested = top.Name();
    // A slash would split the suggested name into folders, so "Fire/Flood" becomes "Fire-Flood
    // map.png".
    suggested.replace(u'/', u'-');
    suggested += QStringLiteral(" map.png");
    // With a profile file open, the picture is suggested in that file's folder.
    if (!app_.profile.CurrentProfileFile.isEmpty())
        suggested = QFileInfo(app_.profile.CurrentProfileFile).absolutePath() + u'/' + suggested;
    const QString path = app_.prompts.ShowSaveFileDialog(
        QStringLiteral("Save Picture"), suggested, QStringLiteral("PNG Pictures (*.png)|*.png|SVG Pictures (*.svg)|*.svg"),
        1);
    // An empty path means the dialog was cancelled, and nothing is written.
    if (path.isEmpty())
        return;
    QString error;
    // Only the chosen name's ending decides the format; any name that does not end in .svg, in any
    // letter case, is saved as PNG.
    if (path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)) {
        RiskMapSvgOptions options;
        // The SVG is as wide as the view but at least 100, and it shows the same levels and the
        // same day as the view.
        options.width = std::max(picRiskMap_->width(), 100);
        options.levels = picRiskMap_->Levels();
        options.today = app_.clock.Today();
        error = WriteRiskMapSvg(path, top, options);
    } else {
        // The image gets the window's pixel ratio, so at a ratio of 2 a view of 800 by 600 gives a
        // picture of 1600 by 1200, while the painter still draws in the view's own units.
        const qreal scale = devicePixelRatioF();
        QImage image(picRiskMap_->size() * scale, QImage::Format_RGB32);
        image.setDevicePixelRatio(scale);
        {
            // The painter sits in its own scope, so it has finished with the image before the
            // image is encoded.
            QPainter painter(&image);
            picRiskMap_->Draw(painter, picRiskMap_->size());
        }
        // Encoding to memory first means a failed encoding writes no file, and the whole picture
        // is then handed to WriteFileAtomically at once.
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "PNG"))
            error = QStringLiteral("The picture could not be made");
        else
            error = WriteFileAtomically(path, bytes);
    }
    if (!error.isEmpty())
        app_.prompts.ShowMessage(error);
}

void frmRiskMap::PrintMap()
{
    const QString error = app_.prompts.PrintWindow(*this);
    if (!error.isEmpty())
        app_.prompts.ShowMessage(error);
}

frmRiskMap* ShowRiskMap(AppContext& app, RiskMapLinks links, QWidget* parent)
{
    // A QPointer turns null once the window is deleted, which WA_DeleteOnClose does on closing, so
    // a closed window is built again on the next call.
    static QPointer<frmRiskMap> open;
    // A different parent closes the old window and builds a new one; when the open window is
    // reused, the links given in this call are not used.
    if (!open || open->parentWidget() != parent) {
        if (open)
            open->close();
        open = new frmRiskMap(app, std::move(links), parent);
        open->setAttribute(Qt::WA_DeleteOnClose);
        open->ShowRisk(app.SelectedRisk);
        PositionForm(open, 5);
        open->show();
    } else {
        open->ShowRisk(app.SelectedRisk);
    }
    // Each call brings the window to the front and puts keyboard focus on the map.
    open->raise();
    open->activateWindow();
    open->View()->setFocus();
    return open;
}

} // namespace qrv
