#include <QtTest>

class TestRiskModel : public QObject {
    Q_OBJECT
private slots:
    void placeholder() { QVERIFY(true); }
};

QTEST_GUILESS_MAIN(TestRiskModel)
#include "TestRiskModel.moc"
