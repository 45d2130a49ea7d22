/*
 * Keeps one process-wide table, guarded by a mutex, from board names to each board's scene
 * factories and initial scene name. Registering a scene creates its board on first mention. To
 * instantiate, the factory is looked up and copied under the lock, then called after the lock is
 * released, so a factory may use the registry itself. A missing board or scene ends the program
 * through qFatal.
 */
#include "uikit/SceneRegistry.h"

#include "uikit/ViewController.h"

#include <mutex>
#include <QHash>
#include <QtGlobal>

namespace signet {

namespace {

struct Board {
    QHash<QString, SceneRegistry::Factory> scenes;
    QString initial;
};

struct Registry {
    std::mutex mutex;
    QHash<QString, Board> boards;
};

// A function-local static is built on its first call, so registrations from other files' static
// initializers find it ready.
Registry& registry() {
    static Registry instance;
    return instance;
}

SceneRegistry::Factory factoryFor(const QString& board, const QString* scene) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    auto boardIt = r.boards.constFind(board);
    if (boardIt == r.boards.constEnd())
        qFatal("No storyboard named \"%s\"", qPrintable(board));
    // A null scene means the initial scene; a board that has scenes but no initial one yields an
    // empty name here.
    const QString name = scene ? *scene : boardIt->initial;
    if (name.isEmpty())
        qFatal("Storyboard \"%s\" has no initial scene", qPrintable(board));
    auto sceneIt = boardIt->scenes.constFind(name);
    if (sceneIt == boardIt->scenes.constEnd())
        qFatal("Storyboard \"%s\" has no scene \"%s\"", qPrintable(board), qPrintable(name));
    return *sceneIt;
}

} // namespace

void SceneRegistry::registerScene(const QString& board, const QString& scene, Factory factory) {
    Q_ASSERT(factory);
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.boards[board].scenes.insert(scene, std::move(factory));
}

void SceneRegistry::registerInitialScene(const QString& board, const QString& scene, Factory factory) {
    // registerScene takes and releases the lock before it is taken again below, because std::mutex
    // is not recursive.
    registerScene(board, scene, std::move(factory));
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.boards[board].initial = scene;
}

void SceneRegistry::unregisterBoard(const QString& board) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.boards.remove(board);
}

bool SceneRegistry::hasScene(const QString& board, const QString& scene) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.boards.constFind(board);
    return it != r.boards.constEnd() && it->scenes.contains(scene);
}

std::unique_ptr<ViewController> SceneRegistry::instantiateInitial(const QString& board) {
    Factory factory = factoryFor(board, nullptr);
    return factory();
}

std::unique_ptr<ViewController> SceneRegistry::instantiate(const QString& board, const QString& scene) {
    Factory factory = factoryFor(board, &scene);
    return factory();
}

} // namespace signet
