#pragma once

#include "history/FileHistory.h"

#include <QDialog>

#include <functional>

class QItemSelectionModel;
class QLabel;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace qrv {

class AppContext;
class HistoryChart;
class Risk;

// The History window: the selected risk's value and tolerable level over the versions of the
// profile's file kept in git, as a line chart above the list of versions. It stays open beside
// the main window and follows its selection; a double click or Enter on a version compares that
// version with the open profile.
class frmHistory : public QDialog {
    Q_OBJECT
public:
    frmHistory(AppContext& app, FileHistory history, const QString& filePath, std::function<void(Risk*)> selectRisk,
               QWidget* parent = nullptr);

    // Redraws the chart for `risk` of the open profile (the top risk when none).
    void ShowRisk(const Risk* risk);
    // Compare With against the version of a row of the list.
    void CompareWithVersion(size_t version);
    void PrintChart();
    void SavePicture();

    HistoryChart* Chart() const { return chart_; }
    QTreeWidget* Versions() const { return lvVersions_; }
    const QString& FilePath() const { return filePath_; }

private:
    void FillList(int risk);

    AppContext& app_;
    FileHistory history_;
    QString filePath_;
    std::function<void(Risk*)> selectRisk_;
    QWidget* chartPanel_ = nullptr;
    QLabel* lblRisk_ = nullptr;
    HistoryChart* chart_ = nullptr;
    QLabel* lblTrend_ = nullptr;
    QLabel* lblWarning_ = nullptr;
    QTreeWidget* lvVersions_ = nullptr;
    QPushButton* cmdPrint_ = nullptr;
    QPushButton* cmdSavePicture_ = nullptr;
    QPushButton* cmdClose_ = nullptr;
};

// File > History: reads the history of the open profile's file and shows the window beside the
// main window (or brings the open one forward); `selection` tells when the main window's
// selection changes, `selectRisk` selects a risk there.
frmHistory* ShowHistoryWindow(AppContext& app, QItemSelectionModel* selection, std::function<void(Risk*)> selectRisk,
                              QWidget* parent);

// Adds File > "History..." to `menu`: enabled when the open profile's file lies in a git work
// tree, otherwise disabled with a tooltip that says why (checked whenever the menu opens).
void AddHistoryMenuEntry(QMenu* menu, AppContext& app, QItemSelectionModel* selection,
                         std::function<void(Risk*)> selectRisk, QWidget* parent);

} // namespace qrv
