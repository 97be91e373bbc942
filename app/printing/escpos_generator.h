#pragma once

// A small ESC/POS command generator: styled text, rules, rows on a twelve-unit grid, feeds and
// the cut, with text encoded through the code page a capability profile names.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>
#include <stdexcept>

namespace escpos {

// Printer capabilities: the printer's number for each code page name (the n of ESC t n).
struct Profile {
    QString name;
    QHash<QString, int> codePages;
};

// The built-in profile of that name ("default"), or none when there is no such profile.
std::optional<Profile> loadProfile(const QString& name);

// Raised when a code page is unknown to the profile or a text cannot be encoded.
class GeneratorError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class Align { Left, Center, Right };

struct Styles {
    bool bold = false;
    Align align = Align::Left;
    int height = 1;     // 1 normal, 2 double
    int width = 1;      // 1 normal, 2 double
    QString codeTable;  // empty: the global code table
};

struct Column {
    int units = 12;  // of the twelve across the printable width
    QString text;
    Styles styles;
};

class Generator {
public:
    // paperMm 58 gives 384 dots (32 characters), anything else 576 dots (48 characters).
    Generator(int paperMm, Profile profile);

    int charsPerLine() const { return _dots / kCharDots; }

    QByteArray reset() const;
    QByteArray setGlobalCodeTable(const QString& name);
    QByteArray text(const QString& text, const Styles& styles) const;
    QByteArray hr(char ch = '-') const;
    QByteArray row(const QList<Column>& columns) const;
    QByteArray feed(int lines) const;
    QByteArray cut() const;

private:
    static constexpr int kCharDots = 12;  // font A

    int codePageNumber(const QString& name) const;
    QByteArray styleBytes(const Styles& styles) const;
    QByteArray encode(const QString& text) const;

    int _dots;
    Profile _profile;
    std::optional<int> _globalTable;
};

}  // namespace escpos
