#pragma once
#include <QCoro/QCoroTask>

#include <any>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <unordered_map>

namespace velmora {

// The process-wide object container, keyed by the abstract type a caller asks for. Three kinds:
// lazy singletons (built on first request, then shared), factories (a new object per request) and
// pre-resolved singletons (an async creator awaited while the container is filled). Singletons live
// as long as the container, which lives as long as the process.
class ServiceContainer
{
public:
    enum class Kind { LazySingleton, Factory, PreResolved };

    template<typename T>
    using Creator = std::function<std::shared_ptr<T>(ServiceContainer &)>;

    template<typename T>
    void registerLazySingleton(Creator<T> create)
    {
        Entry e{Kind::LazySingleton, erase<T>(std::move(create)), {}};
        m_entries.insert_or_assign(std::type_index(typeid(T)), std::move(e));
    }

    template<typename T>
    void registerFactory(Creator<T> create)
    {
        Entry e{Kind::Factory, erase<T>(std::move(create)), {}};
        m_entries.insert_or_assign(std::type_index(typeid(T)), std::move(e));
    }

    // Awaits the creator now; the result is shared from then on.
    template<typename T>
    QCoro::Task<void> registerPreResolved(std::function<QCoro::Task<std::shared_ptr<T>>()> create)
    {
        auto pending = create();
        std::shared_ptr<T> instance = co_await std::move(pending);
        if (!instance)
            throw std::runtime_error(std::string("pre-resolved entry produced nothing: ") + typeid(T).name());
        Entry e{Kind::PreResolved, {}, std::any(std::move(instance))};
        m_entries.insert_or_assign(std::type_index(typeid(T)), std::move(e));
    }

    // Registers an object that already exists (tests, and hosts that build some parts themselves).
    template<typename T>
    void registerInstance(std::shared_ptr<T> instance)
    {
        Entry e{Kind::PreResolved, {}, std::any(std::move(instance))};
        m_entries.insert_or_assign(std::type_index(typeid(T)), std::move(e));
    }

    template<typename T>
    [[nodiscard]] std::shared_ptr<T> get()
    {
        auto it = m_entries.find(std::type_index(typeid(T)));
        if (it == m_entries.end())
            throw std::logic_error(std::string("nothing registered for ") + typeid(T).name());
        Entry &e = it->second;
        if (e.kind == Kind::Factory)
            return std::any_cast<std::shared_ptr<T>>(e.create(*this));
        if (!e.instance.has_value()) {
            // Build before storing: the creator may ask for other entries (and rehash the map).
            std::any built = e.create(*this);
            auto again = m_entries.find(std::type_index(typeid(T)));
            again->second.instance = std::move(built);
            return std::any_cast<std::shared_ptr<T>>(again->second.instance);
        }
        return std::any_cast<std::shared_ptr<T>>(e.instance);
    }

    template<typename T>
    [[nodiscard]] bool isRegistered() const { return m_entries.count(std::type_index(typeid(T))) != 0; }

    template<typename T>
    [[nodiscard]] bool isBuilt() const
    {
        auto it = m_entries.find(std::type_index(typeid(T)));
        return it != m_entries.end() && it->second.instance.has_value();
    }

    template<typename T>
    [[nodiscard]] Kind kindOf() const { return m_entries.at(std::type_index(typeid(T))).kind; }

private:
    struct Entry
    {
        Kind kind;
        std::function<std::any(ServiceContainer &)> create;
        std::any instance;
    };

    template<typename T>
    static std::function<std::any(ServiceContainer &)> erase(Creator<T> create)
    {
        return [create = std::move(create)](ServiceContainer &c) { return std::any(create(c)); };
    }

    std::unordered_map<std::type_index, Entry> m_entries;
};

} // namespace velmora
