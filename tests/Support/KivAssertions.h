#pragma once
// Checks that an operation raises Bedrock::Exception with an exact message text, and hands back
// what it raised.

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>

#include <cxxabi.h>
#include <gtest/gtest.h>

#include "Bedrock/Exception.h"
#include "Bedrock/StringLoader.h"
#include "Bedrock/Text.h"

namespace KivTest
{

// The dynamic type of `e`, as a person reads it.
inline std::string TypeName(const std::exception& e)
{
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name ? name.get() : typeid(e).name();
}

// Expects `fn()` to throw Bedrock::Exception whose message is exactly `text`. "Threw nothing",
// "threw another type" and "another message" are three failures, reported at the caller's line;
// an exception of another type is caught, so one bad row does not end a table of cases. Gives
// the exception caught when it is a Bedrock::Exception, whatever its message.
template <typename Fn>
std::optional<Bedrock::Exception> ExpectKivErrorText(Fn&& fn, const std::wstring& text,
                                                     const char* file = __builtin_FILE(),
                                                     int line = __builtin_LINE())
{
    try
    {
        fn();
    }
    catch (const Bedrock::Exception& e)
    {
        if (e.GetMessageText() != text)
            ADD_FAILURE_AT(file, line) << "threw another message: \"" << e.what()
                                       << "\"\n  expected: \"" << Bedrock::NarrowUtf8(text) << "\"";
        return e;
    }
    catch (const std::exception& e)
    {
        ADD_FAILURE_AT(file, line) << "threw another type: " << TypeName(e) << ": " << e.what();
        return std::nullopt;
    }
    catch (...)
    {
        ADD_FAILURE_AT(file, line) << "threw another type, not derived from std::exception";
        return std::nullopt;
    }
    ADD_FAILURE_AT(file, line) << "threw nothing; expected Bedrock::Exception \""
                               << Bedrock::NarrowUtf8(text) << "\"";
    return std::nullopt;
}

// The same with the registered text of message `id`.
template <typename Fn>
std::optional<Bedrock::Exception> ExpectKivError(Fn&& fn, std::uint32_t id,
                                                 const char* file = __builtin_FILE(),
                                                 int line = __builtin_LINE())
{
    return ExpectKivErrorText(std::forward<Fn>(fn), Bedrock::StringLoader::Instance().GetString(id),
                              file, line);
}

} // namespace KivTest
