#include "Plx/TextCursor.h"

#include <string>

#include <gtest/gtest.h>

namespace
{

// Pieces short and long, put through room that starts too small and grows on the way, or that
// is the text's length exactly: the text is the pieces in order either way.
TEST(TextCursor, GivesThePiecesInOrderWhateverRoomItStartsWith)
{
    const std::string longPiece(1000, 'x');
    for (const std::size_t expected : {0u, 1u, 7u, 1030u, 5000u})
    {
        SCOPED_TRACE(expected);
        Plx::TextCursor out(expected);
        std::string wanted;
        for (int round = 0; round < 3; ++round)
        {
            out.Reserve(1);
            out.Put('(');
            out.Reserve(3);
            out.Put("abc");
            out.Reserve(longPiece.size());
            out.Put(longPiece);
            out.Reserve(0);
            out.Put("");
            wanted += '(' + std::string("abc") + longPiece;
        }
        EXPECT_EQ(out.Size(), wanted.size());
        EXPECT_EQ(out.Take(), wanted);
        EXPECT_EQ(out.Size(), 0u);
        EXPECT_EQ(out.Take(), "");
    }
}

// A writer that hands its text on in pieces sees each piece alone after a Clear, in the room
// that the text before had grown to.
TEST(TextCursor, ShowsTheTextWrittenSinceItWasCleared)
{
    Plx::TextCursor out(2);
    out.Reserve(5);
    out.Put("first");
    EXPECT_EQ(out.View(), "first");
    out.Clear();
    EXPECT_EQ(out.View(), "");
    out.Reserve(4);
    out.Put("next");
    out.Reserve(1);
    out.Put('!');
    EXPECT_EQ(out.View(), "next!");
    EXPECT_EQ(out.Take(), "next!");
}

} // namespace
