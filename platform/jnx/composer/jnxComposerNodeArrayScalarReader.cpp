#include "jnxComposerNodeArrayScalarReader.h"

#include "jnxComposerScalar.h"
#include "jnxComposerTransmitterEmitterVector.h"
#include "jnxComposerTransmitterReceiver.h"
#include "jnxLogger.h"

#include <QFile>
#include <QTextStream>

class jnxComposerNodeArrayScalarReaderPrivate
{
public:
    jnxContainerVector<double> values;
    jnxComposerTransmitterReceiver<QString> fileName;
    jnxComposerTransmitterEmitterVector<double> emitter;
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
    const QString countLine = in.readLine().trimmed();
    bool ok = false;
    const long long count = countLine.toLongLong(&ok);
    if (!ok || count < 0 || count > jnxComposerScalar::maximumSize) {
        if (jnxLogger::instance()->level() <= 17)
            jnxLogEngine(17).stream() << "File" << *name << "announces" << countLine
                                      << "values: a count from 0 to" << jnxComposerScalar::maximumSize << "is expected";
        return;
    }
    jnxContainerVector<double> values;
    while (values.count() < count && !in.atEnd()) {
        if (stopRequested())
            return;
        const QString line = in.readLine().trimmed();
        if (!line.isEmpty())
            values.append(line.toDouble());
    }
    if (values.count() < count && jnxLogger::instance()->level() <= 17)
        jnxLogEngine(17).stream() << "File" << *name << "holds" << values.count() << "values instead of" << count;
    d->values = values;
    d->emitter.setData(&d->values);
}
