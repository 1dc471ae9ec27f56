// Not built: the forms the lambda-coroutine check must catch (marked "caught" on the line of the
// capture list) and forms it must let through.

QCoro::Task<> Holder::guarded()
{
    co_await _guard([&, this]() -> QCoro::Task<> { // caught
        co_await m_repositories.orders->printOrder(orderId);
    });
    auto later = [this]() mutable -> Task<int> { co_return 1; }; // caught
    using Job = QCoro::Task<>;
    auto aliased = [=]() -> Job { // caught
        co_await sleepFor(10);
    };
    auto generic = []<typename T>(T value) noexcept(false) -> Job { co_return; }; // caught
    auto withDefault = [&](std::function<void(int)> f = [](int) {}) -> Job { co_await other(f); }; // caught
    auto forwards = [this] -> QCoro::Task<> { return refreshHolds(); }; // caught

    // Plain lambdas inside a coroutine, subscripts, attributes and bindings are fine.
    QList<int> values = co_await read();
    _update([&](PosState &s) { s.holds = values[0] > 0 ? values : QList<int>{}; });
    const auto [first, second] = pair;
    for (const auto &[key, value] : map) {
        co_await use(key, value);
    }
    [[maybe_unused]] int unused = values[values.size() - 1];
    QTimer::singleShot(0, this, [this] { launchTask(boot(), QStringLiteral("co_await in text")); });
    const char *text = "[&]() -> QCoro::Task<> { co_await x; }";
    /* [&]() -> QCoro::Task<> { co_await x; } */
    co_return;
}
