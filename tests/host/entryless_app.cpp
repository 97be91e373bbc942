// An application library that defines no tolmaro_app_main, just an unrelated function.
extern "C" int not_the_entry()
{
    return 0;
}
