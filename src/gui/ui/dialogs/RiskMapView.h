#pragma once

#include "analysis/RiskMapLayout.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

class QPainter;

namespace qrv {

class Profile;
class Risk;

// The drawn risk map of one risk of the open profile. The cells keep the risks' keys and texts,
// not the risks: the profile may change under the map at any time; a risk is looked up by its
// key when it is needed, and the map is laid out again on the next look after `Invalidate`.
class RiskMapView : public QWidget {
    Q_OBJECT
public:
    RiskMapView(Profile& profile, QWidget* parent = nullptr);

    // The risk at the map's top; the top risk of the profile when the risk is gone.
    void ShowRisk(const Risk* risk);
    Risk* TopRisk() const;
    // Double-click: the branch under the point (or the branch holding a leaf) becomes the top.
    bool ZoomInto(qsizetype cell);
    // Back out to the previous top; false at the first one.
    bool ZoomOut();
    void SetToday(QDate today);
    void SetLevels(int levels);
    int Levels() const { return levels_; }
    // The profile changed: laid out again when next looked at.
    void Invalidate();

    // The cells as laid out for the current size (after a change, laid out afresh).
    struct Shown {
        RiskMapCell cell; // its risk pointer is not kept: see the class comment
        QString key;
        QString name;
    };
    const std::vector<Shown>& Cells() const;
    qsizetype CurrentCell() const { return current_; }
    void SetCurrentCell(qsizetype cell);
    qsizetype CellAt(QPointF point) const;
    Risk* RiskOfCell(qsizetype cell) const;
    // The cells largest first: what a screen reader lists.
    const std::vector<qsizetype>& CellsLargestFirst() const;
    QString CellText(qsizetype cell) const; // "Suppliers, 25.3% of Corporate, risk 100%, above tolerable"

    // Draws the map into `painter` over `size` (printing, pictures).
    void Draw(QPainter& painter, QSize size) const;

    // Selects the risk in the main window (click, Enter).
    std::function<void(Risk*)> RiskChosen;
    // The top changed (zoom in or out), for the window's caption.
    std::function<void()> TopChanged;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void LayOut() const;
    void Move(int dx, int dy);
    void AnnounceCurrent();

    Profile& profile_;
    QStringList topKeys_; // the zoom path: the first opened risk, then each branch zoomed into
    QDate today_;
    int levels_ = 4;
    qsizetype current_ = 0;
    QString currentKey_;
    mutable bool stale_ = true;
    mutable QSize laidOutFor_;
    mutable std::vector<Shown> cells_;
    mutable std::vector<qsizetype> largestFirst_;
    mutable QString topName_;
};

// Tells screen readers about the map: a list of its risks with their shares, largest first.
void InstallRiskMapAccessibility();

} // namespace qrv
