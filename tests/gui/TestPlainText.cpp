// Names, values and paths from a received profile are shown as written, never as HTML: an <img>
// in a name would make Qt read the file it names, a link would open it when clicked.
#include "MainWindowFixture.h"
#include "ui/dialogs/frmImport.h"
#include "ui/dialogs/frmProfileHealth.h"
#include "ui/dialogs/frmWhereToAct.h"
#include "ui/main/SubriskCharts.h"
#include "util/DesktopPrompts.h"
#include "util/InputStringForm.h"

#include <QBarCategoryAxis>
#include <QChart>
#include <QGroupBox>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

using namespace qrv;

namespace {

// What a tooltip shows: Qt takes it as HTML whenever it looks like HTML.
QString ShownTip(const QString& tip)
{
    return Qt::mightBeRichText(tip) ? QTextDocumentFragment::fromHtml(tip).toPlainText() : tip;
}

// What a chart shows of a legend or axis label: the chart always takes it as HTML.
QString ShownInChart(const QString& label)
{
    return QTextDocumentFragment::fromHtml(label).toPlainText();
}

// What a frame shows of its title: "&&" is an "&", a single "&" marks the access key.
QString ShownCaption(QString title)
{
    title.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    title.remove(u'&');
    title.replace(u'\x01', u'&');
    return title;
}

// Every label of the window that holds the text shows it as plain text; how many hold it.
int CheckLabels(QWidget* window, const QString& text)
{
    int holding = 0;
    for (const QLabel* label : window->findChildren<QLabel*>()) {
        if (!label->text().contains(text))
            continue;
        ++holding;
        if (label->textFormat() != Qt::PlainText) {
            QTest::qFail(qPrintable(QStringLiteral("rich text in ") + label->objectName()), __FILE__, __LINE__);
            return -1;
        }
    }
    return holding;
}

void AddNameRows()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("image") << QStringLiteral("A <img src=/dev/zero>");
    QTest::newRow("bold") << QStringLiteral("<b>bold</b>");
    QTest::newRow("link") << QStringLiteral("<a href=\"file:///etc\">x</a>");
    QTest::newRow("ampersand") << QStringLiteral("Alpha & B");
    QTest::newRow("entity") << QStringLiteral("A &lt;c&gt; &amp;");
}

} // namespace

class TestPlainText : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        fixture_ = std::make_unique<MainWindowFixture>();
        fixture_->Build();
    }
    void cleanup() { fixture_.reset(); }

    void mainWindowShowsNamesAsWritten_data() { AddNameRows(); }
    void mainWindowShowsNamesAsWritten();
    void otherWindowsShowNamesAsWritten_data() { AddNameRows(); }
    void otherWindowsShowNamesAsWritten();
    void messageBoxesShowTextAsWritten_data();
    void messageBoxesShowTextAsWritten();
    void treeIsolatesANameWithDirectionControls_data();
    void treeIsolatesANameWithDirectionControls();
    void longNamesFitTheirWindows();

private:
    std::unique_ptr<MainWindowFixture> fixture_;
};

void TestPlainText::mainWindowShowsNamesAsWritten()
{
    QFETCH(QString, name);
    Risk* named = fixture_->Find(QStringLiteral("A"));
    named->Name() = name;
    fixture_->app->profile.RootRisk().Name() = QStringLiteral("Top ") + name;
    fixture_->window->ShowNewProfile();

    // The analysis tabs of the top risk: the list, the Weight chart's legend, the bar chart's axis.
    auto* tabs = fixture_->Child<QTabWidget>(QStringLiteral("tabSubrisks"));
    auto* list = fixture_->Child<QTreeWidget>(QStringLiteral("lvSubrisks"));
    QCOMPARE(list->topLevelItem(0)->text(0), name);
    QCOMPARE(ShownTip(list->topLevelItem(0)->toolTip(0)), name);
    tabs->setCurrentIndex(1);
    auto* weights = fixture_->Child<SubriskChart>(QStringLiteral("chartWeights"));
    QTRY_VERIFY(weights->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(fixture_->window.get()));
    const QList<QLegendMarker*> markers = weights->chart()->legend()->markers();
    QCOMPARE(markers.size(), 3);
    const QString label = weights->Table().labels.value(0); // the name and its weight
    QVERIFY(label.startsWith(name));
    QCOMPARE(ShownInChart(markers[0]->label()), label);
    // A legend cut short shows its label as a tooltip.
    QCOMPARE(ShownTip(markers[0]->label()), label);
    // For a look by eye: the window with the name in its tree, the list and the Weight chart.
    fixture_->window->Tree()->expandAll();
    QApplication::processEvents();
    fixture_->window->grab().save(QDir::temp().filePath(QStringLiteral("quorvane-plain-text-%1.png")
                                                            .arg(QString::fromLatin1(QTest::currentDataTag()))));
    tabs->setCurrentIndex(3);
    auto* values = fixture_->Child<SubriskChart>(QStringLiteral("chartRiskValues"));
    QTRY_VERIFY(values->isVisible());
    const QList<QAbstractAxis*> axes = values->chart()->axes(Qt::Horizontal);
    QCOMPARE(axes.size(), 1);
    QCOMPARE(ShownInChart(qobject_cast<QBarCategoryAxis*>(axes[0])->categories().value(0)), QStringLiteral("Top ") + name);
    QCOMPARE(ShownInChart(values->chart()->legend()->markers().value(0)->label()), values->Table().labels.value(0));
    QVERIFY(values->Table().labels.value(0).startsWith(name));

    // The tree's tooltip and the details panel's frame for the risk itself.
    const QModelIndex index = fixture_->IndexOf(name);
    QCOMPARE(ShownTip(index.data(Qt::ToolTipRole).toString()), index.data(Qt::DisplayRole).toString());
    fixture_->window->SelectRiskNode(named, true);
    auto* frame = fixture_->Child<QGroupBox>(QStringLiteral("frameRiskDetails"));
    QCOMPARE(ShownCaption(frame->title()), name);

    fixture_->window->ShowStatusMessage(QStringLiteral("Selected ") + name);
    QCOMPARE(CheckLabels(fixture_->window.get(), name), 1);
}

void TestPlainText::treeIsolatesANameWithDirectionControls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown"); // the tree's text before ", Risk 100%"
    QTest::newRow("plain") << QStringLiteral("Plain") << QStringLiteral("Plain");
    QTest::newRow("right-to-left override") << QStringLiteral("A\u202eB") << QStringLiteral("\u2068A\u202eB\u2069");
    // An isolate the name leaves open gets its own end; an end without its start is left out.
    QTest::newRow("isolate left open") << QStringLiteral("A\u2067B") << QStringLiteral("\u2068A\u2067B\u2069\u2069");
    QTest::newRow("stray isolate end") << QStringLiteral("A\u2069\u202eB")
                                       << QStringLiteral("\u2068A\u202eB\u2069");
}

void TestPlainText::treeIsolatesANameWithDirectionControls()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    Risk* named = fixture_->Find(QStringLiteral("A1"));
    named->Name() = name;
    fixture_->window->ShowNewProfile();
    const QModelIndex index = fixture_->window->Model().IndexOf(named);
    QCOMPARE(index.data(Qt::DisplayRole).toString(), shown + QStringLiteral(", Risk 100%"));
    if (QString::fromLatin1(QTest::currentDataTag()) == u"right-to-left override") {
        fixture_->window->Tree()->expandAll();
        QVERIFY(QTest::qWaitForWindowExposed(fixture_->window.get()));
        fixture_->window->grab().save(QDir::temp().filePath(QStringLiteral("quorvane-tree-direction-override.png")));
    }
}

void TestPlainText::otherWindowsShowNamesAsWritten()
{
    QFETCH(QString, name);
    Risk* named = fixture_->Find(QStringLiteral("A1"));
    named->Name() = name;
    named->References() = {{QStringLiteral("/nonexistent/") + name, false}};
    fixture_->app->profile.RootRisk().Name() = QStringLiteral("Top ") + name;
    fixture_->window->ShowNewProfile();

    frmWhereToAct actions(*fixture_->app, {});
    actions.Refresh();
    QCOMPARE(CheckLabels(&actions, name), 1); // the summary names the top risk
    auto* ranked = actions.findChild<QTreeWidget*>(QStringLiteral("lvActions"));
    QVERIFY(ranked && ranked->topLevelItemCount() > 0);
    bool listed = false;
    for (int row = 0; row < ranked->topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = ranked->topLevelItem(row);
        QCOMPARE(ShownTip(item->toolTip(1)), item->text(1));
        listed = listed || item->text(1).contains(name);
    }
    QVERIFY(listed);

    frmProfileHealth health(*fixture_->app, {});
    health.Refresh();
    auto* findings = health.findChild<QTreeWidget*>();
    QVERIFY(findings);
    bool found = false;
    for (int row = 0; row < findings->topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = findings->topLevelItem(row);
        QCOMPARE(ShownTip(item->toolTip(2)), item->text(2));
        QCOMPARE(ShownTip(item->toolTip(3)), item->text(3));
        found = found || item->text(3).contains(QStringLiteral("/nonexistent/") + name);
    }
    QVERIFY(found);

    // The Import window's selected path.
    const QString path = fixture_->folder.filePath(name + QStringLiteral(".qrv"));
    fixture_->app->RecentImportList = {path};
    frmImport import(*fixture_->app, fixture_->folder.filePath(QStringLiteral("export.qrv")));
    import.Initialise();
    auto* selected = import.findChild<QLabel*>(QStringLiteral("lblSelected"));
    QCOMPARE(selected->text(), path);
    QCOMPARE(selected->textFormat(), Qt::PlainText);
}

void TestPlainText::messageBoxesShowTextAsWritten_data()
{
    QTest::addColumn<QString>("text");
    // No row reads a device: a box that took it as HTML would hang rather than fail.
    QTest::newRow("image") << QStringLiteral("Overflow: 99999<img src=\"/nonexistent/x.png\"> is too large");
    QTest::newRow("bold") << QStringLiteral("Delete <b style=\"font-size:40pt;color:red\">everything</b>?");
    QTest::newRow("link") << QStringLiteral("Error: <a href=\"file:///etc\">x</a>");
    QTest::newRow("entity") << QStringLiteral("A &lt;c&gt; & B");
}

void TestPlainText::messageBoxesShowTextAsWritten()
{
    QFETCH(QString, text);
    DesktopPrompts prompts;
    // What each window showed, noted before it is closed: a failed check inside the modal loop
    // would leave the window open and the test hanging.
    struct Shown {
        Qt::TextFormat boxFormat = Qt::AutoText;
        Qt::TextFormat labelFormat = Qt::AutoText;
        QString text;
    };
    QList<Shown> shown;
    auto answerBox = [&](QMessageBox::StandardButton answer) {
        QTimer::singleShot(0, qApp, [&, answer] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            shown.append({box->textFormat(), label ? label->textFormat() : Qt::AutoText,
                          label ? label->text() : QString()});
            box->button(answer)->click();
        });
    };
    answerBox(QMessageBox::Ok);
    prompts.ShowMessage(text);
    answerBox(QMessageBox::No);
    QVERIFY(!prompts.AskYesNo(text, false));
    QTimer::singleShot(0, qApp, [&] {
        auto* form = qobject_cast<InputStringForm*>(QApplication::activeModalWidget());
        if (!form)
            return;
        const auto* prompt = form->findChild<QLabel*>(QStringLiteral("lblPrompt"));
        shown.append({Qt::PlainText, prompt ? prompt->textFormat() : Qt::AutoText, prompt ? prompt->text() : QString()});
        form->reject();
    });
    prompts.InputString(text, QString());
    QCOMPARE(shown.size(), 3);
    for (const Shown& window : shown) {
        QCOMPARE(window.boxFormat, Qt::PlainText);
        QCOMPARE(window.labelFormat, Qt::PlainText);
        // Long words carry zero-width spaces, where they may wrap.
        QCOMPARE(QString(window.text).remove(QChar(0x200B)), text);
    }
}

void TestPlainText::longNamesFitTheirWindows()
{
    const QString name = QString(300, u'W');
    // The details frame: the name cut with an ellipsis inside the frame, whole in its tooltip.
    Risk* named = fixture_->Find(QStringLiteral("A"));
    named->Name() = name;
    fixture_->window->ShowNewProfile();
    fixture_->window->SelectRiskNode(named, true);
    auto* frame = fixture_->Child<QGroupBox>(QStringLiteral("frameRiskDetails"));
    QVERIFY2(frame->title().endsWith(QChar(0x2026)), qPrintable(frame->title()));
    QVERIFY(frame->fontMetrics().horizontalAdvance(frame->title()) < frame->width());
    QCOMPARE(ShownTip(frame->toolTip()), name);
    frame->grab().save(QDir::temp().filePath(QStringLiteral("quorvane-long-name-frame.png")));
    // Cut again to a wider frame.
    const QString narrow = frame->title();
    frame->resize(frame->width() + 200, frame->height());
    QVERIFY(frame->title().size() > narrow.size());
    QVERIFY(frame->fontMetrics().horizontalAdvance(frame->title()) < frame->width());

    // A message quoting it wraps the name inside the box.
    DesktopPrompts prompts;
    int needed = 0;
    int room = 0;
    int screen = 0;
    int boxWidth = 0;
    QTimer::singleShot(0, qApp, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        room = label->width();
        needed = label->fontMetrics().boundingRect(QRect(0, 0, room, 100000), Qt::TextWordWrap, label->text()).width();
        boxWidth = box->frameGeometry().width();
        screen = box->screen()->availableGeometry().width();
        // For a look by eye.
        box->grab().save(QDir::temp().filePath(QStringLiteral("quorvane-long-name-message.png")));
        box->button(QMessageBox::No)->click();
    });
    QVERIFY(!prompts.AskYesNo(QStringLiteral("Are you sure you want to delete the risk '") + name + QStringLiteral("'?"),
                              false));
    QVERIFY(room > 0);
    QVERIFY2(needed <= room, qPrintable(QStringLiteral("%1 > %2").arg(needed).arg(room)));
    QVERIFY(boxWidth <= screen);
}

QTEST_MAIN(TestPlainText)
#include "TestPlainText.moc"
