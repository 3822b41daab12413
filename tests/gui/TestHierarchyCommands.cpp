#include "MainWindowFixture.h"

#include <QtTest>

class TestHierarchyCommands : public QObject {
    Q_OBJECT
private slots:
    void placeholder() { QVERIFY(true); }
};

QTEST_MAIN(TestHierarchyCommands)
#include "TestHierarchyCommands.moc"
