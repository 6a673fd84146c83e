#include "jnxComposerNodeArrayScalarReader.h"

#include "jnxComposerTransmitterEmitter.h"
#include "jnxComposerTransmitterReceiver.h"
#include "jnxLogger.h"

#include <QFile>
#include <QTextStream>

class jnxComposerNodeArrayScalarReaderPrivate
{
public:
    QVector<double> values;
    jnxComposerTransmitterReceiver<QString> fileName;
    jnxComposerTransmitterEmitter<QVector<double>> emitter;
};

jnxComposerNodeArrayScalarReader::jnxComposerNodeArrayScalarReader() : d(new jnxComposerNodeArrayScalarReaderPrivate)
{
    appendReceiver(&d->fileName);
    appendEmitter(&d->emitter);
}

jnxComposerNodeArrayScalarReader::~jnxComposerNodeArrayScalarReader()
{
    delete d;
}

QString jnxComposerNodeArrayScalarReader::type() const
{
    return QStringLiteral("array_scalar_reader");
}

QString jnxComposerNodeArrayScalarReader::inputLabelHint(int port) const
{
    return port == 0 ? QStringLiteral("file") : jnxComposerNodeLeaf::inputLabelHint(port);
}

QString jnxComposerNodeArrayScalarReader::outputLabelHint(int port) const
{
    return port == 0 ? QStringLiteral("array") : jnxComposerNodeLeaf::outputLabelHint(port);
}

void jnxComposerNodeArrayScalarReader::run()
{
    const QString *name = d->fileName.readOnlyData();
    if (!name) {
        jnxLog(17, QStringLiteral("no file name in array_scalar_reader node"));
        return;
    }
    QFile file(*name);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        if (jnxLogger::instance()->level() <= 256)
            jnxLogEngine(256).stream() << "Unable to read file" << *name;
        return;
    }
    QTextStream in(&file);
    const long long count = in.readLine().trimmed().toLongLong();
    QVector<double> values;
    while (values.size() < count && !in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (!line.isEmpty())
            values.append(line.toDouble());
    }
    if (values.size() < count && jnxLogger::instance()->level() <= 17)
        jnxLogEngine(17).stream() << "File" << *name << "holds" << values.size() << "values instead of" << count;
    d->values = values;
    d->emitter.setData(&d->values);
}
