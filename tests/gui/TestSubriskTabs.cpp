#include "MainWindowFixture.h"

#include <QtTest>

class TestSubriskTabs : public QObject {
    Q_OBJECT
private slots:
    void placeholder() { QVERIFY(true); }
};

QTEST_MAIN(TestSubriskTabs)
#include "TestSubriskTabs.moc"
