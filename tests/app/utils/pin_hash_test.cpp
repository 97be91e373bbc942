#include "app/utils/pin_hash.h"

#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

// Known answers computed outside the project with coreutils, so that a change of the
// construction (salt decoding, separator, round count, hex case) cannot go unnoticed:
//
//   h=$(printf '%s' "$salt:$pin" | sha256sum | cut -d' ' -f1)
//   for i in $(seq 999); do h=$(printf '%s' "$h" | xxd -r -p | sha256sum | cut -d' ' -f1); done
//   echo $h
//
// (the shell runs in a UTF-8 locale, so the Cyrillic PIN enters as UTF-8 bytes).
TEST(PinHash, MatchesDigestsComputedWithCoreutils)
{
    EXPECT_EQ(hashPin(QStringLiteral("00112233445566778899aabbccddeeff"), QStringLiteral("1234")),
              QStringLiteral("0a2e29932bbd8420d8978a9e687a05b394d8fda5a2dd02d1d8e99df8ec664658"));
    EXPECT_EQ(hashPin(QStringLiteral("0f1e2d3c4b5a69788796a5b4c3d2e1f0"), QStringLiteral("пин7")),
              QStringLiteral("683a024b8d77426789bf14f2e2c0968808080c945f8de92a9a15acbf1cd81079"));
}

TEST(PinHash, DependsOnSaltAndPin)
{
    const QString salt = QStringLiteral("00112233445566778899aabbccddeeff");
    const QString base = hashPin(salt, QStringLiteral("1234"));
    EXPECT_NE(hashPin(salt, QStringLiteral("1235")), base);
    EXPECT_NE(hashPin(QStringLiteral("00112233445566778899aabbccddeefe"), QStringLiteral("1234")), base);
    EXPECT_NE(hashPin(salt, QStringLiteral(" 1234")), base);  // nothing is trimmed
}

TEST(PinHash, NewSaltsAreLowercaseHexAndDistinct)
{
    static const QRegularExpression hex32(QStringLiteral("^[0-9a-f]{32}$"));
    QSet<QString> seen;
    for (int i = 0; i < 50; ++i) {
        const QString salt = newPinSalt();
        EXPECT_TRUE(hex32.match(salt).hasMatch()) << salt.toStdString();
        seen.insert(salt);
    }
    EXPECT_EQ(seen.size(), 50);
}
