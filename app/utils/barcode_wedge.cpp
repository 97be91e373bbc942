/*
 * Gathers characters into a burst in onChar and judges it in onEnter by length, longest pause and
 * total time.
 */
#include "app/utils/barcode_wedge.h"

using std::chrono::duration_cast;
using std::chrono::microseconds;

void BarcodeWedge::onChar(const QString& character, TimePoint time) {
    if (character.isEmpty() || character.at(0).unicode() < 32)
        return;
    const std::optional<TimePoint> previous = _lastKeyAt;
    _lastKeyAt = time;
    // A pause of exactly maxGap still continues the burst. After a longer one the old text is
    // dropped and this character becomes the first of the next burst.
    if (_buffer.isEmpty() || !previous || duration_cast<microseconds>(time - *previous) > maxGap) {
        _buffer.clear();
        _startedAt = time;
        _longestGap = microseconds{0};
    } else {
        const microseconds gap = duration_cast<microseconds>(time - *previous);
        if (gap > _longestGap)
            _longestGap = gap;
    }
    _buffer += character;
}

std::optional<QString> BarcodeWedge::onEnter(TimePoint time) {
    // Copied before reset clears the fields, so a refused burst leaves nothing behind for the next
    // one.
    const QString text = _buffer;
    const std::optional<TimePoint> startedAt = _startedAt;
    const microseconds longestGap = _longestGap;
    reset();
    if (text.size() < minLength || longestGap > maxGap || !startedAt ||
        duration_cast<microseconds>(time - *startedAt) > maxTotal)
        return std::nullopt;
    return text;
}

void BarcodeWedge::reset() {
    _buffer.clear();
    _startedAt.reset();
    _lastKeyAt.reset();
    _longestGap = microseconds{0};
}
