#include <QtTest>

class TestSettings : public QObject {
    Q_OBJECT
private slots:
    void placeholder() { QVERIFY(true); }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "TestSettings.moc"
