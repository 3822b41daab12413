#include <QtTest>

class TestCli : public QObject {
    Q_OBJECT
private slots:
    void placeholder() { QVERIFY(true); }
};

QTEST_GUILESS_MAIN(TestCli)
#include "TestCli.moc"
