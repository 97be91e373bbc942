#pragma once

// BarcodeWedge: tells a USB scanner in keyboard mode apart from a person typing, by rhythm
// alone. A scanner types the code as a fast burst of characters followed by Enter. The caller
// offers every character of every key press with the time of the press and asks for a code on
// Enter; the class reads no clock itself (the register feeds it from a steady clock).

#include <QString>
#include <chrono>
#include <optional>

class BarcodeWedge {
public:
    using Clock = std::chrono::steady_clock;
    using TimePoint = Clock::time_point;

    // Longest pause between two characters of one burst.
    static constexpr std::chrono::microseconds maxGap{std::chrono::milliseconds(90)};
    // Longest time from the first character of a burst to Enter.
    static constexpr std::chrono::microseconds maxTotal{std::chrono::seconds(2)};
    // Fewest characters (UTF-16 code units) a code has.
    static constexpr int minLength = 6;

    // Offers the text one key press produced. Empty text and control characters (Tab,
    // Backspace, Escape...) are skipped without touching the burst; a character more than
    // maxGap after the previous one starts a new burst.
    void onChar(const QString& character, TimePoint time);
    // Ends the burst: the collected text when it is a code, else none. The burst is forgotten
    // either way.
    std::optional<QString> onEnter(TimePoint time);
    // Forgets the current burst.
    void reset();

private:
    QString _buffer;
    std::optional<TimePoint> _startedAt;
    std::optional<TimePoint> _lastKeyAt;
    std::chrono::microseconds _longestGap{0};
};
