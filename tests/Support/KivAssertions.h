#pragma once
// Checks that an operation raises Bedrock::Exception with an exact message text.

#include <string>

#include <gtest/gtest.h>

#include "Bedrock/Exception.h"
#include "Bedrock/StringLoader.h"

namespace KivTest
{

// Expects `fn()` to throw Bedrock::Exception whose message is exactly `text`.
template <typename Fn> void ExpectKivErrorText(Fn&& fn, const std::wstring& text)
{
    try
    {
        fn();
        ADD_FAILURE() << "no Bedrock::Exception was raised";
    }
    catch (const Bedrock::Exception& e)
    {
        EXPECT_EQ(std::wstring(e.GetMessageText()), text);
    }
}

// Expects `fn()` to throw Bedrock::Exception carrying the registered text of message `id`.
template <typename Fn> void ExpectKivError(Fn&& fn, std::uint32_t id)
{
    ExpectKivErrorText(std::forward<Fn>(fn), Bedrock::StringLoader::Instance().GetString(id));
}

} // namespace KivTest
