/*
 * Splits, checks, joins and orders slash-separated paths. The two path checks share one splitter,
 * which refuses bad segments, and then tell collections from documents by an odd or even number of
 * segments. The functions that take a path apart or join it only cut strings and check nothing, so
 * they also work on a path that was refused.
 */
#include "cloud/firestore/api/resource_path.h"

#include <algorithm>

namespace firestore::paths {

namespace {

Error invalid(const QString& message)
{
    return Error{ErrorCode::InvalidArgument, message};
}

// Returns a phrase that completes the callers' messages ("the path ... has", "the id is"); an
// empty string means the segment is accepted.
QString segmentProblem(const QString& segment)
{
    if (segment.isEmpty())
        return QStringLiteral("an empty segment");
    if (segment == QLatin1String(".") || segment == QLatin1String(".."))
        return QStringLiteral("the segment \"%1\"").arg(segment);
    return {};
}

}  // namespace

QStringList split(const QString& path, QString* error)
{
    // An empty path, a slash at either end and "a//b" all give an empty segment and fail, so an
    // empty result means failure.
    const QStringList segments = path.split(QLatin1Char('/'));
    for (const QString& segment : segments) {
        const QString problem = segmentProblem(segment);
        if (!problem.isEmpty()) {
            if (error)
                *error = QStringLiteral("the path \"%1\" has %2").arg(path, problem);
            return {};
        }
    }
    return segments;
}

Error checkCollectionPath(const QString& path)
{
    QString problem;
    const QStringList segments = split(path, &problem);
    if (segments.isEmpty())
        return invalid(problem);
    if (segments.size() % 2 != 1)
        return invalid(QStringLiteral("\"%1\" is a document path, not a collection path").arg(path));
    return {};
}

Error checkDocumentPath(const QString& path)
{
    QString problem;
    const QStringList segments = split(path, &problem);
    if (segments.isEmpty())
        return invalid(problem);
    if (segments.size() % 2 != 0)
        return invalid(QStringLiteral("\"%1\" is a collection path, not a document path").arg(path));
    return {};
}

Error checkId(const QString& id)
{
    if (id.contains(QLatin1Char('/')))
        return invalid(QStringLiteral("the id \"%1\" contains \"/\"").arg(id));
    const QString problem = segmentProblem(id);
    if (!problem.isEmpty())
        return invalid(QStringLiteral("the id is %1").arg(problem));
    return {};
}

QString parent(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash);
}

QString lastSegment(const QString& path)
{
    // Without a slash lastIndexOf gives -1, so the cut starts at 0 and returns the whole path.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString join(const QString& parentPath, const QString& child)
{
    return parentPath.isEmpty() ? child : parentPath + QLatin1Char('/') + child;
}

int compare(const QString& a, const QString& b)
{
    // A "/" ends a segment, so it sorts below every character; the rest compares by code point
    // (surrogates after U+E000..U+FFFF), and a path that runs out first sorts first.
    const auto rank = [](char16_t c) -> int {
        if (c == u'/')
            return -1;
        // This swaps the two upper ranges: U+E000..U+FFFF moves down to 0xD800..0xF7FF and the
        // surrogates move up to 0xF800..0xFFFF.
        if (c >= 0xD800)
            return c >= 0xE000 ? c - 0x800 : c + 0x2000;
        return c;
    };
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = a.at(i).unicode();
        const char16_t y = b.at(i).unicode();
        // The first difference decides: "a/b" and "a-c/d" differ at index 1, where "/" ranks -1
        // and so sorts before "-".
        if (x != y)
            return rank(x) < rank(y) ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

}  // namespace firestore::paths
