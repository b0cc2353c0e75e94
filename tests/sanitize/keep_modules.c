/* Linked into every program of the sanitizer build (-DTESSALO_SANITIZE=ON)
 * only: libraries loaded at run time (Qt's and libvlc's plugins and what
 * they pull in) stay mapped until the process ends.
 *
 * At exit LeakSanitizer looks up the code that made each block still
 * allocated. For code that was unloaded it reads the whole module list again
 * for every frame, which keeps a program that used libvlc busy for minutes
 * after its work is done (holding its ports), and it cannot name the
 * library, so no entry of lsan.supp can match it. The executable's own
 * dlclose comes before libc's for every library of the process. */
int dlclose(void *pHandle)
{
    (void)pHandle;
    return 0;
}
