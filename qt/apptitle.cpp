// apptitle.cpp: the application title rule, lower-cased by Qt.
#include "apptitle.h"

#include "pimbolo/app_title.h"
#include "qtext.h"

QString applicationTitle(const QString& programFilePath) {
    const QByteArray path = programFilePath.toUtf8();
    const pimbolo::TitleParts parts = pimbolo::applicationTitleParts({path.constData(), std::size_t(path.size())});
    return qtext(parts.first) + qtext(parts.rest).toLower();
}
