#pragma once

#include <functional>
#include <memory>
#include <QString>

namespace signet {

class ViewController;

// Storyboards made in code: each board names its scenes, one of them the initial scene, and a
// scene is a factory of a new screen. Asking for a scene that was never registered is a
// programming error and stops the program.
class SceneRegistry {
public:
    using Factory = std::function<std::unique_ptr<ViewController>()>;

    static void registerScene(const QString& board, const QString& scene, Factory factory);
    // Registers the scene and makes it the board's initial scene.
    static void registerInitialScene(const QString& board, const QString& scene, Factory factory);
    // Test hook.
    static void unregisterBoard(const QString& board);

    [[nodiscard]] static bool hasScene(const QString& board, const QString& scene);
    [[nodiscard]] static std::unique_ptr<ViewController> instantiateInitial(const QString& board);
    [[nodiscard]] static std::unique_ptr<ViewController> instantiate(const QString& board,
                                                                     const QString& scene);
};

} // namespace signet
