#include "Tools/KivHost/ProgressBar.h"

#include <cstdio>
#include <string>

#include <sys/ioctl.h>
#include <unistd.h>

#include "Bedrock/Text.h"
#include "Tools/KivHost/TerminalText.h"

namespace KivHost
{

namespace
{

using Clock = std::chrono::steady_clock;

constexpr auto kQuietTime = std::chrono::milliseconds(300);
constexpr auto kRedrawTime = std::chrono::milliseconds(100);
// Reports between two looks at the clock: the buffer reports every 4096 bytes.
constexpr std::uint64_t kCheckBytes = std::uint64_t{256} * 1024;
constexpr std::size_t kMaxBarWidth = 30;

std::string Megabytes(std::uint64_t bytes)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
    return text;
}

} // namespace

ProgressBar::ProgressBar(const std::string& title)
    : m_title(EscapeControls(title)), m_enabled(isatty(STDERR_FILENO) == 1), m_start(Clock::now())
{
}

ProgressBar::~ProgressBar()
{
    if (m_drawn)
    {
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
    }
}

void ProgressBar::ReportProgress(std::uint64_t done, std::uint64_t total)
{
    if (!m_enabled || done < m_nextCheck)
        return;
    m_nextCheck = done + kCheckBytes;
    const Clock::time_point now = Clock::now();
    if (now - m_start < kQuietTime || (m_drawn && now - m_lastDraw < kRedrawTime))
        return;
    m_lastDraw = now;
    Draw(done, total);
}

void ProgressBar::Draw(std::uint64_t done, std::uint64_t total)
{
    // A line that wraps could not be wiped with a carriage return: the bar and the title give
    // way to the numbers on a narrow terminal.
    winsize size{};
    const std::size_t columns =
        ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 ? size.ws_col : 80;
    std::string line;
    if (total > 0)
    {
        const std::uint64_t shown = done < total ? done : total;
        const std::size_t barWidth = columns >= kMaxBarWidth + 40 ? kMaxBarWidth
                                     : columns >= 50              ? columns - 40
                                                                  : 0;
        if (barWidth > 0)
        {
            const std::size_t filled = static_cast<std::size_t>(shown * barWidth / total);
            line += '[';
            line.append(filled, '#');
            line.append(barWidth - filled, ' ');
            line += "] ";
        }
        line += std::to_string(shown * 100 / total);
        line += "%  " + Megabytes(shown) + " / " + Megabytes(total);
    }
    else
    {
        line += Megabytes(done);
    }
    // A byte takes at most one column (a wide character has three bytes or four, for two), so a
    // title cut to the room in bytes fits; the end, with the file's name, is what it keeps.
    std::string title = m_title;
    const std::size_t room = columns > line.size() + 2 ? columns - line.size() - 2 : 0;
    if (title.size() > room)
        title = room > 3 ? "..." + std::string(Bedrock::Utf8Tail(title, room - 3)) : std::string();
    line = "\r" + title + (title.empty() ? "" : " ") + line + "\033[K";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    m_drawn = true;
}

} // namespace KivHost
