#pragma once

// A QtTest main for a long suite whose functions are independent of each
// other, so ctest can run it as several tests side by side (korvan_add_test
// with SHARDS n). With KORVAN_TEST_SHARD=i/n in the environment (i from 1 to
// n) and no functions named on the command line, the suite runs only every
// n-th of its test functions, starting with the i-th, in declaration order:
// together the n shards run each function exactly once. Otherwise it runs as
// QTEST_GUILESS_MAIN would.
#include <QCoreApplication>
#include <QMetaMethod>
#include <QStringList>
#include <QtTest>

namespace ShardedTest {

inline bool isTestFunction(const QMetaMethod &method)
{
    static const QByteArrayList kFixtures{"init", "cleanup", "initTestCase", "cleanupTestCase"};
    const QByteArray name = method.name();
    return method.methodType() == QMetaMethod::Slot && method.access() == QMetaMethod::Private
           && method.parameterCount() == 0 && method.returnType() == QMetaType::Void && !name.endsWith("_data") && !kFixtures.contains(name);
}

// The functions of shard "i/n" of object's suite; empty when shard is not of that form.
inline QStringList functionsOfShard(const QObject &object, const QByteArray &shard)
{
    const QList<QByteArray> parts = shard.split('/');
    bool indexOk = false;
    bool countOk = false;
    const int index = parts.value(0).toInt(&indexOk);
    const int count = parts.value(1).toInt(&countOk);
    QStringList functions;
    if (parts.size() != 2 || !indexOk || !countOk || count < 1 || index < 1 || index > count)
        return functions;
    const QMetaObject *meta = object.metaObject();
    int position = 0;
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (!isTestFunction(method))
            continue;
        if (position++ % count == index - 1)
            functions << QString::fromLatin1(method.name());
    }
    return functions;
}

template<typename TestObject>
int run(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestObject test;
    QStringList arguments = app.arguments();
    const QByteArray shard = qgetenv("KORVAN_TEST_SHARD");
    if (!shard.isEmpty() && arguments.size() == 1) {
        const QStringList functions = functionsOfShard(test, shard);
        if (functions.isEmpty()) {
            qWarning("KORVAN_TEST_SHARD=%s names no functions of this suite", shard.constData());
            return 1;
        }
        arguments << functions;
    }
    return QTest::qExec(&test, arguments);
}

} // namespace ShardedTest

#define KORVAN_SHARDED_GUILESS_MAIN(TestObject)                                                                       \
    int main(int argc, char *argv[]) { return ShardedTest::run<TestObject>(argc, argv); }
