#pragma once

#include <QByteArray>
#include <QString>

// document with what the node titled title holds replaced by inner.
QByteArray velorinWithNodeText(const QByteArray &document, const QByteArray &title, const QByteArray &inner);

// The project at path (plain, or a binary composition file) with count
// one-point curves in its spot graphs data, each titled by 210 characters,
// of a colour of its own; empty when the file cannot be read.
QByteArray velorinCurvesProject(const QString &path, int count);
