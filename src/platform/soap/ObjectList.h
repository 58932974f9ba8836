#pragma once

#include "platform/soap/XmlValues.h"

#include <QList>
#include <memory>
#include <vector>

namespace platform::soap {

class TRemotable;

// What a message needs of a nested object or array: the items to write, and
// a way to add the items it reads. The holder keeps ownership.
class ObjectList {
public:
    virtual ~ObjectList() = default;
    virtual bool isArray() const = 0;
    virtual int count() const = 0;
    virtual TRemotable* object(int) { return nullptr; } // null for plain values
    virtual QString text(int) const { return {}; }
    virtual TRemotable* appendObject() { return nullptr; }
    // False when the text is not a value of the item type.
    virtual bool appendText(const QString&) { return false; }
};

// One nested object, owned by its holder.
template <class T> class OwnedObject : public ObjectList {
public:
    explicit OwnedObject(std::unique_ptr<T>& object) : object_(object) {}
    bool isArray() const override { return false; }
    int count() const override { return object_ ? 1 : 0; }
    TRemotable* object(int) override { return object_.get(); }
    TRemotable* appendObject() override {
        object_ = std::make_unique<T>();
        return object_.get();
    }

private:
    std::unique_ptr<T>& object_;
};

// A dynamic array of objects, each owned by the array's holder.
template <class T> class OwnedObjects : public ObjectList {
public:
    explicit OwnedObjects(std::vector<std::unique_ptr<T>>& items) : items_(items) {}
    bool isArray() const override { return true; }
    int count() const override { return static_cast<int>(items_.size()); }
    TRemotable* object(int i) override { return items_[static_cast<size_t>(i)].get(); }
    TRemotable* appendObject() override { return items_.emplace_back(std::make_unique<T>()).get(); }

private:
    std::vector<std::unique_ptr<T>>& items_;
};

// A dynamic array of plain values.
template <class T> class PlainValues : public ObjectList {
public:
    explicit PlainValues(QList<T>& items) : items_(items) {}
    bool isArray() const override { return true; }
    int count() const override { return static_cast<int>(items_.size()); }
    QString text(int i) const override { return toXml(items_[i]); }
    bool appendText(const QString& text) override {
        T value{};
        if (!fromXml(text, value))
            return false;
        items_.append(value);
        return true;
    }

private:
    QList<T>& items_;
};

} // namespace platform::soap
