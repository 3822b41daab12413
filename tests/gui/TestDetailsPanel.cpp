#include "MainWindowFixture.h"

#include <QtTest>

class TestDetailsPanel : public QObject {
    Q_OBJECT
private slots:
    void placeholder() { QVERIFY(true); }
};

QTEST_MAIN(TestDetailsPanel)
#include "TestDetailsPanel.moc"
