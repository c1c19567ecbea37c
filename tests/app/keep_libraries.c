/* Preloaded into the game executable by its screenshot test: SDL unloads the
 * GL driver when video shuts down, and leak reports from inside the driver
 * then name no library, so the driver suppressions cannot match them.
 * Keeping every library loaded until exit keeps the names. */
int dlclose(void* handle) {
    (void)handle;
    return 0;
}
