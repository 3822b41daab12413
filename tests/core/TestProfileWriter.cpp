#include <QtTest>

class TestProfileWriter : public QObject {
    Q_OBJECT
private slots:
    void placeholder() { QVERIFY(true); }
};

QTEST_GUILESS_MAIN(TestProfileWriter)
#include "TestProfileWriter.moc"
