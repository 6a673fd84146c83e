/*
 * Builds a project document with many curves by replacing the contents of three titled nodes in an
 * existing one, each replacement working on the result of the one before.
 */
#include "velorinCurvesProject.h"

#include <QFile>

// Keeps the opening tag and its attributes: the cut starts just past the first '>' after the title
// attribute and ends at the next "</node>".
QByteArray velorinWithNodeText(const QByteArray &document, const QByteArray &title, const QByteArray &inner)
{
    const int start = document.indexOf('>', document.indexOf("title=\"" + title + "\"")) + 1;
    return document.left(start) + inner + document.mid(document.indexOf("</node>", start));
}

QByteArray velorinCurvesProject(const QString &path, int count)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return QByteArray();
    const QByteArray bytes = in.readAll();
    QByteArray project = bytes.startsWith("\x89JNX") ? qUncompress(bytes.mid(8)) : bytes;
    QByteArray data = "<value>ElectricityMarketSpotPrice</value><content>", titles, colors;
    for (int k = 0; k < count; ++k) {
        data += "1\n" + QByteArray::number(1735689600 + 3600 * k) + ' ' + QByteArray::number(k) + '\n';
        const QByteArray title = "curve " + QByteArray::number(k) + ' ';
        titles += "<value>" + title + QByteArray(210 - title.size(), 'c') + "</value>";
        // 97 is odd, so colours repeat only after 0x1000000 curves; k = 3 gives 291, hence
        // "#000123".
        colors += "<value>#" + QByteArray::number(k * 97 % 0x1000000, 16).rightJustified(6, '0') + "</value>";
    }
    project = velorinWithNodeText(project, "ElectricityMarketSpotPriceGraphsDataFile", data + "</content>");
    project = velorinWithNodeText(project, "ElectricityMarketSpotPriceCurvesTitles", titles);
    return velorinWithNodeText(project, "ElectricityMarketSpotPriceCurvesColors", colors);
}
