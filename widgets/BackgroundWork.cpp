/*
 * Runs a job on its own std::thread while the caller spins a local QEventLoop, so the windows keep
 * painting. A timer copies the job's atomic counters into an optional progress box and turns the
 * user's giving up into the answer the job's report callback returns. The worker ends the loop
 * with a queued call, and whatever it threw is rethrown in the caller after the join.
 */
#include "widgets/BackgroundWork.h"

#include "widgets/ProgressBox.h"

#include <QEventLoop>
#include <QTimer>
#include <atomic>
#include <exception>
#include <optional>
#include <thread>

namespace {

// How often the box shows how far the work is.
constexpr int ProgressIntervalMs = 50;

void runShowing(QWidget* parent, const std::optional<BackgroundWork::Texts>& texts,
                const std::function<void(const BackgroundWork::Progress&)>& work)
{
    std::optional<ProgressBox> progress;
    if (texts)
        progress.emplace(parent, texts->counting, 0);
    std::atomic<int> done = 0;
    std::atomic<int> total = 0;
    std::atomic<bool> givenUp = false;
    const BackgroundWork::Progress told = [&](int doneNow, int totalNow) {
        total = totalNow;
        done = doneNow;
        return !givenUp;
    };
    std::exception_ptr failure;
    QEventLoop loop;
    std::thread worker([&] {
        try {
            work(told);
        } catch (...) {
            failure = std::current_exception();
        }
        // Queued, so the quit is posted to the loop's thread; if the work ends before exec()
        // starts, the posted quit still ends the loop once it runs.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    QTimer shown;
    if (progress) {
        QObject::connect(&shown, &QTimer::timeout, &loop, [&] {
            const bool goOn =
                total == 0 ? progress->waiting(texts->waiting) : progress->advance(done, done, total);
            // Once given up, it stays given up; the work learns it at its next report.
            givenUp = givenUp || !goOn;
        });
        shown.start(ProgressIntervalMs);
    }
    loop.exec();
    worker.join();
    if (progress)
        progress->close();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace

void BackgroundWork::run(QWidget* parent, const Texts& texts,
                         const std::function<void(const Progress&)>& work)
{
    runShowing(parent, texts, work);
}

void BackgroundWork::runQuietly(const std::function<void(const Progress&)>& work)
{
    runShowing(nullptr, std::nullopt, work);
}
