#include <QtTest>

class TestProfileReader : public QObject {
    Q_OBJECT
private slots:
    void placeholder() { QVERIFY(true); }
};

QTEST_GUILESS_MAIN(TestProfileReader)
#include "TestProfileReader.moc"
